/*
 * Decides which run records, results table and bootstrap files a report is made from, and refuses
 * combinations that do not belong together. find_sources first collects the records, then settles
 * gender and base year between the command line and those records, then picks the files, and last
 * adds the pooled runs; each stage uses what the earlier ones settled. describe_run and
 * apply_flags later read the finished ReportSources to fill in the texts and the yearly flags.
 * Contradictions in the data raise InputError, and requests that lack an option or cannot be
 * carried out mostly raise UsageError.
 */
#include "ReportSources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "RecordChecks.h"
#include "ReportInputs.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {

namespace fs = std::filesystem;

// fs::equivalent sees through links and different spellings, but fails when a file is missing. The
// comparison of normalised texts then decides, so "out/./a.txt" still matches "out/a.txt" when
// neither exists.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Follows links and accepts regular files alone; an error while looking counts as not there.
bool exists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// Whether anything is there: a record that is a FIFO or a folder is then read, and refused by
// name, rather than passed over.
bool entry_exists(const std::string& path) {
  // symlink_status looks at the link itself, so a dangling link also counts as present and goes on
  // to be read.
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

const char* gender_name(int gender) { return gender == 1 ? "men" : "women"; }

// The bootstrap files in `folder` are refused when the record found there lists none: it describes
// another run (a point run written into the bootstrap run's folder replaces its record), so
// nothing says which run the files belong to.
[[noreturn]] void refuse_unlisted(const RunRecord& record, const std::string& folder, int gender) {
  // find_bootstrap_files raises its own error when the folder has no matching file, so the list is
  // not empty here and front() below is valid.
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
  // With the gender known there is one possible record name, and the record is taken without
  // comparing its results table with the requested one.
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
    // Without a gender, a requested results table picks the record: one that names another table,
    // or names none, is passed over. Without a requested table both records qualify, and finding
    // both ends in the request for --gender.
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

// One value that the command line and every record must agree on.
std::optional<int> agreed(const char* what, const char* option, std::optional<int> given,
                          const std::vector<RunRecord>& records,
                          std::optional<int> RunRecord::*field) {
  // `value` is the first one met, the command line before the records, and `source` remembers
  // where it came from for the message. With --base-year 1990, a record saying 1990 or saying
  // nothing passes, and one saying 1991 raises InputError. If nobody gives a value the result is
  // empty.
  std::optional<int> value = given;
  std::string source = std::string("--") + option;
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

// A bare file name has an empty parent path; "." stands for the current folder, so the result can
// be searched like any other.
std::string folder_of(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

// Goes by the file name alone, so a renamed table gives nothing, which callers treat as unknown
// rather than as an error.
std::optional<int> results_table_gender(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  for (int g : {1, 2}) {
    if (name == survey::results_table_name(g)) return g;
  }
  return std::nullopt;
}

ReportSources find_sources(const SourceRequest& request) {
  ReportSources sources;
  std::optional<int> hint = request.gender;
  // The gender read from the table's name only steers the search for records. It is kept apart
  // from request.gender so that agreed() below does not report it as something given with
  // --gender.
  if (!hint && !request.results.empty()) hint = results_table_gender(request.results);

  // The records; the one describing the bootstrap files goes first.
  bool bootstrap_record = false;
  // A record named outright replaces the search in both folders, and it is taken as the one that
  // describes the bootstrap files.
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
        // The bootstrap files and the results table may share a folder, and then the same record
        // is found twice. Adding it once keeps the checks on two records below for records at
        // different paths.
        const bool known =
            std::any_of(sources.records.begin(), sources.records.end(),
                        [&](const RunRecord& k) { return same_file(k.path, r->path); });
        if (!known) sources.records.push_back(std::move(*r));
      }
    }
  }

  sources.gender = agreed("gender", "gender", request.gender, sources.records, &RunRecord::gender);
  // The file name is the last resort, used when neither the command line nor a record gives the
  // gender.
  if (!sources.gender && !request.results.empty()) {
    sources.gender = results_table_gender(request.results);
  }
  // The name is still compared when the gender came from elsewhere, so that a table of men is not
  // reported under a record of women.
  if (sources.gender && !request.results.empty()) {
    const std::optional<int> named = results_table_gender(request.results);
    if (named && *named != *sources.gender) {
      throw InputError(
          request.results + ": the results table of " + gender_name(*named) +
          " (by its name), but the report is of " + gender_name(*sources.gender) +
          (sources.records.empty() ? " (--gender)" : " (" + sources.records.front().path + ")"));
    }
  }
  sources.base_year =
      agreed("base year", "base-year", request.base_year, sources.records, &RunRecord::base_year);
  // An empty text means the record does not state its weights, so a difference is claimed only
  // when both records name theirs.
  if (sources.records.size() == 2 && !sources.records[0].survey_weights.empty() &&
      !sources.records[1].survey_weights.empty() &&
      sources.records[0].survey_weights != sources.records[1].survey_weights) {
    throw InputError(sources.records[0].path + " and " + sources.records[1].path +
                     " describe runs with different survey weights (" +
                     sources.records[0].survey_weights + ", " + sources.records[1].survey_weights +
                     ")");
  }
  if (sources.records.size() == 2) require_same_estimates(sources.records[0], sources.records[1]);

  sources.results = request.results;
  if (sources.results.empty()) {
    // The first record that names a table decides, even when that table is missing: the loop then
    // leaves a note and stops without trying the next record. A table given on the command line
    // skips this search.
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

  // The record that describes the bootstrap files was added first, so front() is that record
  // whenever the flag is set. The pointer stays valid because sources.records no longer grows from
  // here on.
  const RunRecord* listing = bootstrap_record ? &sources.records.front() : nullptr;
  if (listing != nullptr && !listing->bootstrap_files.empty()) {
    sources.bootstrap_files.assign(listing->bootstrap_files.begin(),
                                   listing->bootstrap_files.end());
    // Marks that the files come with a record of their own run, which the pooling below requires.
    sources.files_from_record = true;
  } else if (!request.bootstrap_dir.empty()) {
    // refuse_unlisted does not return, so the folder search below is reached only when no record
    // was taken as describing the bootstrap files.
    if (listing != nullptr && sources.gender) {
      refuse_unlisted(*listing, request.bootstrap_dir, *sources.gender);
    }
    if (!sources.gender) {
      throw UsageError{"--bootstrap-dir " + request.bootstrap_dir +
                       ": give --gender (no run record there says which files to take)"};
    }
    sources.bootstrap_files = find_bootstrap_files(request.bootstrap_dir, *sources.gender);
  }

  for (const std::string& folder : request.pool) {
    // files_from_record also implies at least one record, which is what makes the calls to
    // records.front() below valid.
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
    // Compares record paths rather than folder texts, so a folder given twice in different
    // spellings is still noticed, as is the first run's own folder. The lambda refers to `run` and
    // must be used before `run` is moved into the list.
    const auto seen = [&](const RunRecord& r) { return same_file(r.path, run.record.path); };
    if (seen(sources.records.front()) ||
        std::any_of(sources.pooled.begin(), sources.pooled.end(),
                    [&](const PooledRun& p) { return seen(p.record); })) {
      throw UsageError{"--pool " + folder + ": " + run.record.path + " is already in the report"};
    }
    require_poolable(sources.records.front(), run.record);
    // Each new run is checked against the first run and against those already pooled, so for three
    // runs the pairs 1-2, 1-3 and 2-3 are compared.
    for (const PooledRun& other : sources.pooled) require_poolable(other.record, run.record);
    run.files.assign(run.record.bootstrap_files.begin(), run.record.bootstrap_files.end());
    sources.pooled.push_back(std::move(run));
  }

  // Comes after the records have been consulted, since a record alone may supply the table or the
  // files.
  if (sources.results.empty() && sources.bootstrap_files.empty()) {
    throw InputError((request.record.empty() ? std::string("the command line") : request.record) +
                     ": names no results table and no bootstrap files");
  }
  return sources;
}

namespace {

// The record's import metadata when it describes the tables the run read and the record's own
// texts are the estimator's generic ones (which the metadata makes precise); nullptr otherwise,
// with a note when the metadata is there but does not describe the run.
const ImportMetadata* usable_import(const RunRecord& record, std::vector<std::string>& notes) {
  if (!record.import.present) return nullptr;
  std::vector<std::string> sha256;
  std::vector<std::string> paths;
  for (const auto& [year, input] : record.inputs) {
    // Both lists are filled in one pass, so the same index in each belongs to the same input.
    sha256.push_back(input.sha256);
    paths.push_back(input.path);
  }
  const std::string mismatch = import_mismatch(record.import, sha256, paths);
  if (!mismatch.empty()) {
    notes.push_back(record.path + ": the import metadata is not used: " + mismatch);
    return nullptr;
  }
  // Points into the record, so it must not outlive the ReportSources that holds it.
  return &record.import;
}

}  // namespace

// Where records overlap, the first non-empty text wins, and the record describing the bootstrap
// files comes first when there is one. Pooled runs add their paths but no texts, having been
// checked as poolable before.
RunDescription describe_run(const ReportSources& sources, IntervalKind interval) {
  RunDescription run;
  run.gender = sources.gender;
  run.base_year = sources.base_year;
  run.interval = interval;
  for (const PooledRun& pooled : sources.pooled) run.pooled_records.push_back(pooled.record.path);
  for (const RunRecord& record : sources.records) {
    run.records.push_back(record.path);
    const auto take = [](std::string& to, const std::string& from) {
      if (to.empty()) to = from;
    };
    const ImportMetadata* import = usable_import(record, run.notes);
    if (import != nullptr) {
      // Only the estimator's generic texts are made precise; a record that says more keeps it.
      const std::string generic_weights =
          record.weights_column ? "column " + std::to_string(*record.weights_column) : "none";
      if (record.weights_column_recorded &&
          (record.survey_weights.empty() || record.survey_weights == generic_weights)) {
        // The import's wording is offered before the record's own text, and `take` keeps whichever
        // arrives first, so this block has to stay ahead of the plain calls below. With weights
        // column 3, a recorded "column 3" is replaced by the import's text, while a longer
        // description fails the test and is kept.
        take(run.survey_weights, import_survey_weights(*import, record.weights_column));
      }
      if (record.units.empty() || record.units == kDefaultUnits) {
        take(run.units, import_units(*import));
      }
    }
    take(run.survey_weights, record.survey_weights);
    take(run.bootstrap_weights, record.bootstrap_weights);
    take(run.wage_regression, record.wage_regression);
    take(run.units, record.units);
    take(run.pit_mode, record.pit_mode);
    take(run.program_version, record.program_version);
    take(run.status, record.status);
    // A record without an order counts as 1, the forward chain, and a single record with 2 is
    // enough to make the description reverse.
    if (record.order.value_or(1) == 2) run.order = ChainOrder::kReverse;
    // Unlike the texts, a later record overrides an earlier one here, but a split of 1 does not
    // reset a value already taken.
    if (record.split != 1) run.split = record.split;
  }
  return run;
}

// Adds to the counts already in `report`, so it should run once per report; a second call would
// double the replications, though not the flag texts.
void apply_flags(const ReportSources& sources, std::vector<YearReport>& report) {
  std::vector<const RunRecord*> records;
  for (const RunRecord& record : sources.records) records.push_back(&record);
  for (const PooledRun& pooled : sources.pooled) records.push_back(&pooled.record);
  for (YearReport& year : report) {
    for (const RunRecord* record_of_run : records) {
      const RunRecord& record = *record_of_run;
      const auto it = record.years.find(year.year);
      // A record that does not cover the year leaves it unchanged.
      if (it == record.years.end()) continue;
      // Pooled runs add up; of a point run and a bootstrap run only the latter counts any.
      year.flagged_replications += it->second.flagged_replications.value_or(0);
      year.recorded_replications += it->second.replications.value_or(0);
      // This test follows the two sums so that the replications of an unflagged year are still
      // counted.
      if (!it->second.flagged) continue;
      year.flagged = true;
      for (const std::string& flag : it->second.flags) {
        // Runs often raise the same flag, so a text is added once, in the order first met. The
        // linear search keeps that order.
        if (std::find(year.flags.begin(), year.flags.end(), flag) == year.flags.end()) {
          year.flags.push_back(flag);
        }
      }
    }
  }
}
