#pragma once
// The check of every input table of a run before the first year, spread over the processes of
// the group: each process reads and checks about tables / processes of them, and process 0
// combines the verdicts, reports every faulty file (not only the first) and sends the outcome to
// all. A run whose tables pass holds, for every table, its row count and the digest of its bytes;
// a process that later loads a table compares the digest, so that a table replaced during the run
// or a node whose copy differs ends the group instead of feeding it other numbers.
#include <mpi.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "data/DomainRules.h"
#include "foundation/Matrix.h"
#include "run/settings/RunSettings.h"

// A fault that has been reported already; the group ends with `status` on every process.
struct ReportedFault {
  int status = 1;
};

// What the pre-flight learned of one table.
struct TableSummary {
  std::string path;
  int rows = 0;
  int cols = 0;
  int category_count = 0;    // M
  std::string sha256;        // of the file's bytes
  std::uintmax_t bytes = 0;  // the file's size
};

struct PreflightResult {
  bool ok = false;                   // the same on every process
  std::vector<TableSummary> tables;  // in the order of the paths given; filled when ok
};

// Reads and checks every table of `paths` (the base year's first; every other table must give
// the base year's category count). `directory_hint`, when not empty, is added once after the
// lines about tables that could not be opened. Process 0 writes warnings and faults on `err`.
// Collective.
PreflightResult preflight(const std::vector<std::string>& paths, const RuleOptions& options,
                          const std::string& directory_hint, MPI_Comm comm, std::ostream& err);

// Loads a table that the pre-flight passed, on every process, and checks that its bytes are the
// ones checked. A process that cannot read it or finds other bytes says so on `err`; then every
// process raises ReportedFault. Collective.
Matrix load_checked_table(const TableSummary& table, MPI_Comm comm, std::ostream& err);

// A note for a data directory given without its trailing "/" that names an existing folder, or
// empty: the table names are appended to the directory as given, so they then fall beside it.
std::string directory_hint(const std::string& directory);

// The rules that the run's settings switch on (the survey-weight column with -weights).
RuleOptions rule_options(const RunSettings& settings);

// The pre-flight's summary of the table at `path`, one of the run's tables.
const TableSummary& summary_of(const PreflightResult& checked, const std::string& path);
