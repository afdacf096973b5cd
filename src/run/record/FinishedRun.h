#pragma once
// A bootstrap run started again over its own finished files, and a resumed run's account of what
// it keeps. A finished bootstrap can take hours: the same command again finds it finished and
// says so instead of running it again, as long as its input tables and its files are still the
// ones the record describes.
#include <string>
#include <vector>

#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

// Why the finished run of `recorded` (at `record_path`) no longer stands as it is: an input table
// whose bytes differ from the recorded digest, or a results table or bootstrap file that is
// missing or holds other replications than the record counts ("data/data_1991_...: changed since
// the run (SHA-256 ...)"). Empty when every file is as recorded.
std::string finished_run_changed(const RunRecord& recorded, const std::string& record_path);

// "Note: -resume 1: kept from run_2.json 1991: 60 of 60 replications, 1992: 23 of 60; 37 to
// run", or, when every replication is on file, that the run is finished and only its point
// estimates are run again.
std::string resumed_note(const RunSettings& settings, const std::vector<int>& kept,
                         const std::string& record_path);
