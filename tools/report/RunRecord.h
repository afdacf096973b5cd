#pragma once
// What the report takes from an estimator's run record run_<gender>.json: the run's settings
// (gender, base year, years), the weighting it used, the units of its estimates, where it wrote
// its results table and bootstrap files, and the years whose fits it flags. Every field may be
// absent (a record written by an older or a still running estimator); unknown fields are ignored.
//
// Failures: IOException(path) when the file cannot be opened; InputError naming the file and the
// field when the text is not JSON or a field that is present has the wrong type.
#include <map>
#include <optional>
#include <string>
#include <vector>

struct RecordYear {
  bool flagged = false;
  std::vector<std::string> flags;   // the record's own descriptions of what went wrong
  std::optional<int> replications;  // bootstrap replications done
  std::optional<int> flagged_replications;
};

struct RunRecord {
  std::string path;  // the record file as it was found
  std::string program_version;
  std::string status;  // "running", "finished", "failed" or empty
  std::optional<int> gender;
  std::optional<int> start_year;
  std::optional<int> end_year;
  std::optional<int> base_year;
  std::optional<bool> bootstrap;
  std::optional<int> iterations;
  std::optional<int>
      order;  // settings.order: 1 the forward chain (also when absent), 2 the reverse
  // detail.groups[].name: the covariate groups of the run's detail files, in their column order.
  std::vector<std::string> detail_groups;
  std::map<int, std::string> detail_files;  // outputs.detail, as bootstrap_files
  // weighting.survey_weights, .bootstrap_weights, .wage_regression: plain-language text.
  std::string survey_weights;
  std::string bootstrap_weights;
  std::string wage_regression;
  std::string units;
  // pit_values.mode: "integrated" for a run with -integrate 1; empty for a record without the
  // entry (a run with one drawn PIT value per row).
  std::string pit_mode;
  // Outputs, as paths usable from the working directory (the record gives them relative to its
  // own folder).
  std::string results;
  std::map<int, std::string> bootstrap_files;
  std::map<int, RecordYear> years;
};

// The record in `text`, read from the file `path` (which names it in messages and anchors the
// relative output paths).
RunRecord parse_run_record(const std::string& text, const std::string& path);

RunRecord read_run_record(const std::string& path);
