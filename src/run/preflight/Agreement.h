#pragma once
// Agreement of the processes of a group before they start the exchanges of a year: every process
// states what it found (its settings, its verdict on a table) and all of them leave with the same
// verdict, so that a fault seen by some processes only ends the whole group instead of leaving
// the others waiting in an exchange. These are collective operations of the message-passing
// layer on `comm`, made between the years only; collectives and the point-to-point messages of
// the estimation never match each other, so they cannot disturb its exchanges.
#include <mpi.h>

#include <iosfwd>
#include <string>
#include <vector>

#include "run/settings/RunSettings.h"

namespace agreement {

// Every process's text, on process 0 in rank order; an empty list on the other processes.
std::vector<std::string> gather_texts(const std::string& mine, MPI_Comm comm);

// Process 0's text, on every process.
std::string broadcast_text(const std::string& text, MPI_Comm comm);

// True on every process when `ok` is true on every process.
bool all_true(bool ok, MPI_Comm comm);

// The processes whose entry of a per-process list is true, e.g. "1, 2 and 5".
std::string rank_list(const std::vector<int>& ranks);

// A digest of everything in the settings that shapes the results, not the data directory (each
// node may hold its copy of the tables in its own folder; the tables are compared by content).
// The options of run_options() enter as the words and values that set them (settings.given).
std::string settings_fingerprint(const RunSettings& settings);

// What the group does after each process has read its command line.
enum class Start { run, bad_command_line, settings_differ };

// Compares the processes' command-line verdicts and settings fingerprints. Process 0 reports
// what only other processes saw on `err`: a bad command line elsewhere, or settings that differ
// from its own. Collective.
Start agree_on_start(bool command_line_ok, const std::string& fingerprint, MPI_Comm comm,
                     std::ostream& err);

}  // namespace agreement
