#pragma once
// Continuing an interrupted bootstrap run (-resume 1): the run record of the earlier run must
// describe the same study (settings, group size, program version and every input table's size
// and checksum), and its bootstrap files must be whole tables of that year's replications; the
// replications on file are then kept and only the others are run.
#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/settings/RunSettings.h"

// Each way in which the recorded run differs from the current one, in words, e.g.
// "iterations (-iterations): 500 in the record, 400 now". Empty when the run may continue.
// The number of groups, the output folder and the -resume and -progress settings may differ.
std::vector<std::string> resume_differences(const nlohmann::json& recorded,
                                            const nlohmann::json& current);

// The run record at `path`. Raises InputError naming the file when it is missing or is not a run
// record.
nlohmann::json read_run_record(const std::string& path);

// The replications already on file, per year of the run: the rows of each year's bootstrap file
// (none when there is no file). `file_of(year)` names the file. Raises InputError naming the
// file when one is not a whole table of at most settings.iterations rows of that year.
std::vector<std::vector<ResultRow>> replications_on_file(
    const RunSettings& settings, const std::function<std::string(int year)>& file_of);

// Of the replications on file, those whose fits the run record counts are kept; the record is
// rewritten just after each bootstrap file, so a run stopped between the two writes leaves a few
// replications on file that it does not count, and these are run again (with the same draws,
// they give the same rows). Trims `on_file` to the kept rows, tells `notes` of every year that
// has replications to run again, and returns the kept count per year. Raises InputError naming
// the file when the record counts more replications than a file holds.
std::vector<int> keep_recorded_replications(const nlohmann::json& recorded,
                                            const RunSettings& settings,
                                            std::vector<std::vector<ResultRow>>& on_file,
                                            const std::function<std::string(int year)>& file_of,
                                            std::ostream& notes);
