#pragma once
// Continuing an interrupted bootstrap run (-resume 1): the run record of the earlier run must
// describe the same study (settings, group size, program version and every input table's size
// and checksum), and its kept files (bootstrap, wage coefficient and detail files) must hold the
// rows it counts, by their digests; the replications on file are then kept and only the others
// are run.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/record/RecordFile.h"
#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

// Each way in which the recorded run differs from the current one, in words, e.g.
// "iterations (-iterations): 500 in the record, 400 now". Empty when the run may continue.
// The number of groups, the output folder and the -resume and -progress settings may differ.
std::vector<std::string> resume_differences(const RunRecord& recorded, const RunRecord& current);

// The run record at `path`, read by the schema's reader. Raises InputError naming the file when
// it is missing or is not a whole run record, or a field of it is of the wrong type or range.
RunRecord read_run_record(const std::string& path);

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
// the file when the record counts more replications than a file holds, or when its counted rows
// do not have the digest the record gives.
std::vector<int> keep_recorded_replications(const RunRecord& recorded, const RunSettings& settings,
                                            std::vector<std::vector<ResultRow>>& on_file,
                                            const std::function<std::string(int year)>& file_of,
                                            std::ostream& notes);

// The rows of the other kept files of each year that the resumed run takes over with the kept[k]
// replications: the first kept[k] rows of the wage coefficient file and, with -detail 1, the
// point estimate's row and the first kept[k] replications' rows of the detail file. Each file's
// counted rows must have the digest `recorded` gives of them (a record written before the
// digests existed gives none, and the files are taken as they are). Raises InputError naming the
// file when it is missing, holds fewer rows, or its digest differs.
std::vector<KeptRows> kept_rows_on_file(const RunRecord& recorded, const RunSettings& settings,
                                        std::vector<std::vector<ResultRow>> bootstrap,
                                        const std::vector<int>& kept);
