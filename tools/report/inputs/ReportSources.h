#pragma once
// Which files a report is made of. The command line names a results table (--results), a folder
// of bootstrap files (--bootstrap-dir), a run record (--record), or several of them; the run
// record fills in the rest:
//   - without --record, the record is run_<gender>.json beside the results table and in the
//     bootstrap folder (both are read when they are different files); without a gender from
//     --gender or the results table's name, the folder's only run_1.json or run_2.json is taken
//     (with a results table: the one that names it);
//   - the results table is --results, else the one a record names;
//   - the bootstrap files are those that the record in the bootstrap folder (or --record) lists,
//     wherever they are; without such a list, the gender's files found in --bootstrap-dir;
//     with --record alone, the files it lists.
// The gender and base year come from the command line or the records; they must agree, as must
// the survey weights of two records, and two records must describe the same estimates (see
// RecordChecks). A record that lists no bootstrap files is not taken as the description of the
// bootstrap files in its folder: they are refused (a point run's record that replaced a bootstrap
// run's). A results table whose name gives the other gender is refused.
//
// Pooling: each --pool folder holds the record of another bootstrap run of the same settings with
// another seed; its listed files are pooled with the first run's, year by year.
//
// Failures: UsageError for a command line that does not say enough (exit status 2); InputError
// for records that contradict each other or the command line; IOException for a file that cannot
// be opened.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/inputs/RunRecord.h"

struct UsageError {
  std::string message;
};

struct SourceRequest {
  std::string results;
  std::string bootstrap_dir;
  std::string record;
  std::optional<int> gender;
  std::optional<int> base_year;
  std::string base_year_source = "--base-year";  // where base_year comes from, for messages
  std::vector<std::string> pool;  // folders of further bootstrap runs to pool with the first
};

// A bootstrap run pooled with the first one: its record and the files it lists.
struct PooledRun {
  RunRecord record;
  std::vector<std::pair<int, std::string>> files;
};

struct ReportSources {
  std::vector<RunRecord> records;  // the record of the bootstrap files first
  std::optional<int> gender;
  std::optional<int> base_year;
  std::string results;                                       // empty: no results table
  std::vector<std::pair<int, std::string>> bootstrap_files;  // (year, path), by year
  bool files_from_record = false;  // bootstrap_files are those records.front() lists
  std::vector<PooledRun> pooled;
  std::vector<std::string> notes;  // said on standard output
};

// The folder of a file, "." for a bare file name.
std::string folder_of(const std::string& path);

// The gender (1 or 2) whose results table has this file name, results_noboot_<g>_.txt.
std::optional<int> results_table_gender(const std::string& path);

ReportSources find_sources(const SourceRequest& request);
