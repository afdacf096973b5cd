#include "report/statistics/DescribeRun.h"

#include <algorithm>

#include "report/inputs/RecordedImport.h"

namespace {

// The record's import metadata when it describes the tables the run read and the record's own
// texts are the estimator's generic ones (which the metadata makes precise); nullptr otherwise,
// with a note when the metadata is there but does not describe the run.
const ImportMetadata* usable_import(const RunRecord& record, std::vector<std::string>& notes) {
  if (!record.import.present) return nullptr;
  std::vector<std::string> sha256;
  std::vector<std::string> paths;
  for (const RecordInput& input : record.inputs) {
    sha256.push_back(input.sha256);
    paths.push_back(input.path);
  }
  const std::string mismatch = import_mismatch(record.import, sha256, paths);
  if (!mismatch.empty()) {
    notes.push_back(record.path + ": the import metadata is not used: " + mismatch);
    return nullptr;
  }
  return &record.import;
}

}  // namespace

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
        take(run.survey_weights, import_survey_weights(*import, record.weights_column));
      }
      if ((record.units.empty() || record.units == kDefaultUnits) && run.units.empty()) {
        run.units = import_units(*import);
        if (!run.units.empty()) run.level_scale = import_level_scale(*import);
      }
      for (const auto& [column, mapped] : import->columns) {
        if (!mapped.variable.empty()) run.import_variables.emplace(mapped.role, mapped.variable);
      }
    }
    take(run.survey_weights, record.survey_weights);
    take(run.bootstrap_weights, record.bootstrap_weights);
    take(run.wage_regression, record.wage_regression);
    take(run.units, record.units);
    take(run.pit_mode, record.pit_mode);
    take(run.program_version, record.program_version);
    take(run.status, record.status);
    run.base_centring = run.base_centring || record.base_centring;
    if (record.order.value_or(1) == 2) run.order = ChainOrder::kReverse;
    if (record.gap) run.gap_other_gender = record.base_side_gender;
    if (record.split.value_or(1) != 1) run.split = *record.split;
  }
  return run;
}

void apply_flags(const ReportSources& sources, std::vector<YearReport>& report) {
  std::vector<const RunRecord*> records;
  for (const RunRecord& record : sources.records) records.push_back(&record);
  for (const PooledRun& pooled : sources.pooled) records.push_back(&pooled.record);
  for (YearReport& year : report) {
    for (const RunRecord* record_of_run : records) {
      const RunRecord& record = *record_of_run;
      const auto it = record.years.find(year.year);
      if (it == record.years.end()) continue;
      // Pooled runs add up; of a point run and a bootstrap run only the latter counts any.
      year.flagged_replications += it->second.flagged_replications.value_or(0);
      year.recorded_replications += it->second.replications.value_or(0);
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
