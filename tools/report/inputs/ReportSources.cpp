/*
 * Turns a loosely given request (a results table, a bootstrap folder, a run record or a mix) into
 * the files, settings and notes a report is made from, or throws when the pieces do not fit
 * together. The records are found first, since gender, base year, results table and bootstrap
 * files can each be filled in from them. Pooled runs come last, because they are checked against
 * the first record. The helpers share no state, but the later steps rely on records.front() being
 * the bootstrap run's record whenever bootstrap_record is set.
 */
#include "report/inputs/ReportSources.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "data/InputError.h"
#include "data/ResultRows.h"
#include "data/SurveyTable.h"
#include "report/inputs/RecordChecks.h"
#include "report/inputs/ReportInputs.h"

namespace {

namespace fs = std::filesystem;

// equivalent() needs the files on disk and reports an error when it cannot look at them; the
// spelled paths are then compared, so out/./a.txt and out/a.txt match even when neither exists. A
// missing file named once by a relative and once by an absolute path counts as two files.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Whether anything is there: a record that is a FIFO or a folder is then read, and refused by
// name, rather than passed over.
bool entry_exists(const std::string& path) {
  std::error_code error;
  // symlink_status does not follow the link, so a dangling link counts as present too and is not
  // passed over.
  return fs::exists(fs::symlink_status(path, error));
}

const char* gender_name(int gender) { return gender == 1 ? "men" : "women"; }

// The bootstrap files in `folder` are refused when the record found there lists none: it describes
// another run (a point run written into the bootstrap run's folder replaces its record), so
// nothing says which run the files belong to.
[[noreturn]] void refuse_unlisted(const RunRecord& record, const std::string& folder, int gender) {
  const std::vector<std::pair<int, std::string>> files = find_bootstrap_files(folder, gender);
  throw InputError(
      record.path + " lists no bootstrap files" +
      (record.bootstrap == std::optional<bool>(false) ? " (it describes a run without bootstrap)"
                                                      : "") +
      ", so the bootstrap files in " + folder + " (" +
      fs::path(files.front().second).filename().string() +
      (files.size() > 1 ? " and " + std::to_string(files.size() - 1) + " more" : "") +
      ") are not the run's it describes; they may be left from a run whose record it replaced. "
      "Report them with their own run's record (--record), or move them away");
}

// The record of one folder, if there is one to take (see the header).
std::optional<RunRecord> record_in(const std::string& folder, std::optional<int> gender,
                                   const std::string& results) {
  // A known gender fixes the file name, so the record is taken whatever results table it names;
  // `results` decides only in the search without a gender below.
  if (gender) {
    const std::string path = (fs::path(folder) / survey::run_record_name(*gender)).string();
    if (!entry_exists(path)) return std::nullopt;
    return read_run_record(path);
  }
  std::vector<RunRecord> found;
  for (int g : {1, 2}) {
    const std::string path = (fs::path(folder) / survey::run_record_name(g)).string();
    if (!entry_exists(path)) continue;
    RunRecord record = read_run_record(path);
    // With a results table given, a record that names no table is passed over here, as nothing
    // ties it to that table.
    if (results.empty() || (!record.results.empty() && same_file(record.results, results))) {
      found.push_back(std::move(record));
    }
  }
  if (found.size() > 1) {
    throw UsageError{folder + " holds " + survey::run_record_name(1) + " and " +
                     survey::run_record_name(2) + ": give --gender"};
  }
  if (found.empty()) return std::nullopt;
  return std::move(found.front());
}

// A results table that no record describes (none names it, and no record of its own lies beside
// it), given with a bootstrap run that has a record, is joined
// with that run's replications only when it is the table the record names, row for row: any
// other table (a run with another -order, -integrate or data) would pair its estimates with
// another run's standard errors under the record's labels.
void require_vouched_results(const std::string& results, const std::vector<RunRecord>& records) {
  for (const RunRecord& r : records) {
    if (!r.results.empty() && same_file(r.results, results)) return;
  }
  // Needs at least one record. find_sources calls this only with bootstrap_record set, which it
  // does right after adding the bootstrap run's record, so front() is that record.
  const RunRecord& run = records.front();
  const std::string unnamed =
      results + ": no run record names this results table (none beside it describes it)";
  if (run.results.empty() || !exists(run.results)) {
    throw InputError(
        unnamed + ", and " + run.path +
        (run.results.empty() ? " names none" : " names " + run.results + ", which is not there") +
        " to compare it with; the report joins a results table with a bootstrap run "
        "only when a record vouches for both: give the table with its run's record "
        "beside it, or leave --results out");
  }
  const std::vector<ResultRow> given =
      read_result_rows(results, {.year = std::nullopt, .distinct_years = true});
  const std::vector<ResultRow> named =
      read_result_rows(run.results, {.year = std::nullopt, .distinct_years = true});
  // The sizes are compared first because this form of std::equal takes no end for the second range
  // and would read past a shorter one.
  if (given.size() == named.size() &&
      std::equal(given.begin(), given.end(), named.begin(),
                 [](const ResultRow& a, const ResultRow& b) {
                   // Bytes are compared, not values: two nan with the same bits match, which ==
                   // would deny, while 0.0 and -0.0 differ.
                   return std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
                 })) {
    return;
  }
  // Stays as the reason when the common rows agree: tables of 3 and 4 rows whose first 3 match are
  // told apart by their lengths alone.
  std::string where = "they hold " + std::to_string(given.size()) + " and " +
                      std::to_string(named.size()) + " rows";
  for (std::size_t i = 0; i < given.size() && i < named.size(); ++i) {
    // Only the first differing row is named, counted from 1. Column 0 is the year, cast to a whole
    // number so that the message says 1995 and not 1995.000000.
    if (std::memcmp(given[i].data(), named[i].data(), sizeof(double) * given[i].size()) != 0) {
      where = "row " + std::to_string(i + 1) + " (year " +
              std::to_string(static_cast<long long>(given[i][0])) + ") differs";
      break;
    }
  }
  throw InputError(unnamed + ", and it is not " + run.results + ", the results table of the run " +
                   run.path + " describes (" + where +
                   "): its estimates would be reported with another run's replications; give "
                   "the table with its run's record beside it, or leave --results out");
}

// --bootstrap-dir without a gender and without a record: says what the folder holds when it is not
// a bootstrap run's (an import's tables, or no bootstrap file of either gender), else asks for the
// gender.
[[noreturn]] void refuse_folder_without_run(const std::string& folder) {
  bool any = false;
  for (int g : {1, 2}) {
    any = any || !files_by_year(folder, [g](const std::string& name) {
                    return survey::bootstrap_file_year(name, g);
                  }).empty();
  }
  // No files of either gender means the folder itself is the wrong one, an InputError; files
  // without a known gender only need --gender, the UsageError below.
  if (!any) {
    const bool import = entry_exists((fs::path(folder) / "import.json").string());
    throw InputError(
        folder +
        (import ? " holds an import (import.json and the estimator's input tables)"
                : " holds no bootstrap files of either gender") +
        ", not the output of a bootstrap run: give --bootstrap-dir the folder a bootstrap run "
        "wrote its files into (the estimator's -outdir, or the folder it ran in)");
  }
  throw UsageError{"--bootstrap-dir " + folder +
                   ": give --gender (no run record there says which files to take)"};
}

// One value that the command line and every record must agree on.
std::optional<int> agreed(const char* what, const std::string& given_by, std::optional<int> given,
                          const std::vector<RunRecord>& records,
                          std::optional<int> RunRecord::*field) {
  // The command line's value comes first; failing that, the first record with the field sets the
  // value and becomes the source quoted against later ones. With --base-year 1990 and a record of
  // 1991, the message says that the base year is 1991, but --base-year says 1990.
  std::optional<int> value = given;
  std::string source = given_by;
  for (const RunRecord& record : records) {
    const std::optional<int> recorded = record.*field;
    if (!recorded) continue;
    if (value && *value != *recorded) {
      throw InputError(record.path + ": the " + what + " is " + std::to_string(*recorded) +
                       ", but " + source + " says " + std::to_string(*value));
    }
    if (!value) {
      value = recorded;
      source = record.path;
    }
  }
  return value;
}

}  // namespace

std::string folder_of(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Only the file name is looked at: the file need not exist, its folder does not matter, and a
// renamed table gives no gender.
std::optional<int> results_table_gender(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  for (int g : {1, 2}) {
    if (name == survey::results_table_name(g)) return g;
  }
  return std::nullopt;
}

ReportSources find_sources(const SourceRequest& request) {
  ReportSources sources;
  // The hint only chooses which record file to open. The report's gender is settled later by
  // agreed(), so a table name that contradicts a record is still caught.
  std::optional<int> hint = request.gender;
  if (!hint && !request.results.empty()) hint = results_table_gender(request.results);

  // The records; the one describing the bootstrap files goes first.
  bool bootstrap_record = false;
  bool results_described = false;
  if (!request.record.empty()) {
    sources.records.push_back(read_run_record(request.record));
    bootstrap_record = true;
  } else {
    if (!request.bootstrap_dir.empty()) {
      if (std::optional<RunRecord> r = record_in(request.bootstrap_dir, hint, request.results)) {
        sources.records.push_back(std::move(*r));
        bootstrap_record = true;
      }
    }
    if (!request.results.empty()) {
      if (std::optional<RunRecord> r =
              record_in(folder_of(request.results), hint, request.results)) {
        // When the table lies in the bootstrap folder, both searches can find the same record;
        // adding it twice would make the two-record checks compare it with itself.
        const bool known =
            std::any_of(sources.records.begin(), sources.records.end(),
                        [&](const RunRecord& k) { return same_file(k.path, r->path); });
        // A record of its own beside the table (one that names no other table) describes it.
        results_described =
            !known && (r->results.empty() || same_file(r->results, request.results));
        // Added second, so that the bootstrap run's record keeps the front. r is moved from here,
        // so results_described has to be worked out above.
        if (!known) sources.records.push_back(std::move(*r));
      }
    }
  }

  sources.gender =
      agreed("gender", "--gender", request.gender, sources.records, &RunRecord::gender);
  if (!sources.gender && !request.results.empty()) {
    sources.gender = results_table_gender(request.results);
  }
  if (sources.gender && !request.results.empty()) {
    const std::optional<int> named = results_table_gender(request.results);
    if (named && *named != *sources.gender) {
      throw InputError(
          request.results + ": the results table of " + gender_name(*named) +
          " (by its name), but the report is of " + gender_name(*sources.gender) +
          (sources.records.empty() ? " (--gender)" : " (" + sources.records.front().path + ")"));
    }
  }
  sources.base_year = agreed("base year", request.base_year_source, request.base_year,
                             sources.records, &RunRecord::base_year);
  if (sources.records.size() == 2 && !sources.records[0].survey_weights.empty() &&
      !sources.records[1].survey_weights.empty() &&
      sources.records[0].survey_weights != sources.records[1].survey_weights) {
    throw InputError(sources.records[0].path + " and " + sources.records[1].path +
                     " describe runs with different survey weights (" +
                     sources.records[0].survey_weights + ", " + sources.records[1].survey_weights +
                     ")");
  }
  if (sources.records.size() == 2) require_same_estimates(sources.records[0], sources.records[1]);

  // A bootstrap run is about to be joined with a table that no separate record covers: the table
  // must be one that a record names, or equal to it.
  if (!request.results.empty() && bootstrap_record && !results_described) {
    require_vouched_results(request.results, sources.records);
  }
  sources.results = request.results;
  if (sources.results.empty()) {
    // The first record that names a table decides, whether or not the file is there: a missing one
    // leaves a note and the next record is not tried.
    for (const RunRecord& record : sources.records) {
      if (record.results.empty()) continue;
      if (exists(record.results)) {
        sources.results = record.results;
      } else {
        sources.notes.push_back(record.path + " names the results table " + record.results +
                                ", which is not there; reporting without it");
      }
      break;
    }
  }

  const RunRecord* listing = bootstrap_record ? &sources.records.front() : nullptr;
  if (listing != nullptr && !listing->bootstrap_files.empty()) {
    sources.bootstrap_files.assign(listing->bootstrap_files.begin(),
                                   listing->bootstrap_files.end());
    sources.files_from_record = true;
  } else if (!request.bootstrap_dir.empty()) {
    // Both refusals throw, so the search at the end runs only without a bootstrap record and with
    // a known gender.
    if (listing != nullptr && sources.gender) {
      refuse_unlisted(*listing, request.bootstrap_dir, *sources.gender);
    }
    if (!sources.gender) refuse_folder_without_run(request.bootstrap_dir);
    sources.bootstrap_files = find_bootstrap_files(request.bootstrap_dir, *sources.gender);
  }

  for (const std::string& folder : request.pool) {
    // files_from_record also guarantees that records.front() exists for the comparisons below.
    if (!sources.files_from_record) {
      throw UsageError{"--pool " + folder +
                       ": pooling needs the run record of the first bootstrap run (give "
                       "--bootstrap-dir of a folder with its record, or --record)"};
    }
    if (!sources.gender) {
      throw UsageError{"--pool " + folder +
                       ": give --gender (the first run's record does not say it)"};
    }
    const std::string path = (fs::path(folder) / survey::run_record_name(*sources.gender)).string();
    if (!entry_exists(path)) {
      throw UsageError{"--pool " + folder + ": no run record " +
                       survey::run_record_name(*sources.gender) +
                       " there; pooling needs the records, to check that the runs agree"};
    }
    PooledRun run{read_run_record(path), {}};
    const auto seen = [&](const RunRecord& r) { return same_file(r.path, run.record.path); };
    // The same run given twice would count its replications double, so its record is looked for in
    // the first run and in the runs pooled so far.
    if (seen(sources.records.front()) ||
        std::any_of(sources.pooled.begin(), sources.pooled.end(),
                    [&](const PooledRun& p) { return seen(p.record); })) {
      throw UsageError{"--pool " + folder + ": " + run.record.path + " is already in the report"};
    }
    require_poolable(sources.records.front(), run.record);
    // Each new run is checked against every run already taken: the third --pool folder is compared
    // with the first run and with two pooled ones.
    for (const PooledRun& other : sources.pooled) require_poolable(other.record, run.record);
    run.files.assign(run.record.bootstrap_files.begin(), run.record.bootstrap_files.end());
    sources.pooled.push_back(std::move(run));
  }

  // A record whose results table is not there and which lists no bootstrap files also ends here.
  if (sources.results.empty() && sources.bootstrap_files.empty()) {
    throw InputError((request.record.empty() ? std::string("the command line") : request.record) +
                     ": names no results table and no bootstrap files");
  }
  return sources;
}
