#include "ReportSources.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ReportInputs.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {

namespace fs = std::filesystem;

std::string folder_of(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  return folder.empty() ? "." : folder.string();
}

bool same_file(const std::string& a, const std::string& b) {
  std::error_code error;
  if (fs::equivalent(a, b, error)) return true;
  return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

bool exists(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

// The record of one folder, if there is one to take (see the header).
std::optional<RunRecord> record_in(const std::string& folder, std::optional<int> gender,
                                   const std::string& results) {
  if (gender) {
    const std::string path = (fs::path(folder) / survey::run_record_name(*gender)).string();
    if (!exists(path)) return std::nullopt;
    return read_run_record(path);
  }
  std::vector<RunRecord> found;
  for (int g : {1, 2}) {
    const std::string path = (fs::path(folder) / survey::run_record_name(g)).string();
    if (!exists(path)) continue;
    RunRecord record = read_run_record(path);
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
  if (!hint && !request.results.empty()) hint = results_table_gender(request.results);

  // The records; the one describing the bootstrap files goes first.
  bool bootstrap_record = false;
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
        const bool known =
            std::any_of(sources.records.begin(), sources.records.end(),
                        [&](const RunRecord& k) { return same_file(k.path, r->path); });
        if (!known) sources.records.push_back(std::move(*r));
      }
    }
  }

  sources.gender = agreed("gender", "gender", request.gender, sources.records, &RunRecord::gender);
  if (!sources.gender && !request.results.empty()) {
    sources.gender = results_table_gender(request.results);
  }
  sources.base_year =
      agreed("base year", "base-year", request.base_year, sources.records, &RunRecord::base_year);
  if (sources.records.size() == 2 && !sources.records[0].survey_weights.empty() &&
      !sources.records[1].survey_weights.empty() &&
      sources.records[0].survey_weights != sources.records[1].survey_weights) {
    throw InputError(sources.records[0].path + " and " + sources.records[1].path +
                     " describe runs with different survey weights (" +
                     sources.records[0].survey_weights + ", " + sources.records[1].survey_weights +
                     ")");
  }

  sources.results = request.results;
  if (sources.results.empty()) {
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
  } else if (!request.bootstrap_dir.empty()) {
    if (!sources.gender) {
      throw UsageError{"--bootstrap-dir " + request.bootstrap_dir +
                       ": give --gender (no run record there says which files to take)"};
    }
    sources.bootstrap_files = find_bootstrap_files(request.bootstrap_dir, *sources.gender);
  }

  if (sources.results.empty() && sources.bootstrap_files.empty()) {
    throw InputError((request.record.empty() ? std::string("the command line") : request.record) +
                     ": names no results table and no bootstrap files");
  }
  return sources;
}

RunDescription describe_run(const ReportSources& sources, IntervalKind interval) {
  RunDescription run;
  run.gender = sources.gender;
  run.base_year = sources.base_year;
  run.interval = interval;
  for (const RunRecord& record : sources.records) {
    run.records.push_back(record.path);
    const auto take = [](std::string& to, const std::string& from) {
      if (to.empty()) to = from;
    };
    take(run.survey_weights, record.survey_weights);
    take(run.bootstrap_weights, record.bootstrap_weights);
    take(run.wage_regression, record.wage_regression);
    take(run.units, record.units);
    take(run.pit_mode, record.pit_mode);
    take(run.program_version, record.program_version);
    take(run.status, record.status);
    if (record.order.value_or(1) == 2) run.order = ChainOrder::kReverse;
  }
  return run;
}

void apply_flags(const ReportSources& sources, std::vector<YearReport>& report) {
  for (YearReport& year : report) {
    for (const RunRecord& record : sources.records) {
      const auto it = record.years.find(year.year);
      if (it == record.years.end()) continue;
      if (it->second.flagged_replications.value_or(0) > 0) {
        year.flagged_replications = *it->second.flagged_replications;
        year.recorded_replications = it->second.replications.value_or(0);
      }
      if (!it->second.flagged) continue;
      year.flagged = true;
      for (const std::string& flag : it->second.flags) {
        if (std::find(year.flags.begin(), year.flags.end(), flag) == year.flags.end()) {
          year.flags.push_back(flag);
        }
      }
    }
  }
}
