#pragma once
// What the report takes from an estimator's run record run_<gender>.json: the run's settings
// (gender, base year, years), the weighting it used, the units of its estimates, where it wrote
// its results table and bootstrap files, and the years whose fits it flags. Every field may be
// absent (a record written by an older or a still running estimator); unknown fields are ignored.
//
// Failures: IOException(path) when the file cannot be opened; InputError naming the file and the
// field when the file is not a regular file (a FIFO is refused, never waited on), the text is not
// JSON, or a field that is present has the wrong type or a whole number out of its range (a
// 64-bit value is never narrowed).
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RecordedImport.h"

// A side's table as the point estimate saw it (run record format 3): rows, the rows that work,
// their weighted counts and the observed weighted means. NaN where the record has none.
struct RecordSample {
  std::optional<int> rows;
  std::optional<int> selected_rows;
  std::optional<int> selected_without_wage;
  double weighted_rows = std::numeric_limits<double>::quiet_NaN();
  double weighted_selected_rows = std::numeric_limits<double>::quiet_NaN();
  double mean_earnings = std::numeric_limits<double>::quiet_NaN();
  double participation_rate = std::numeric_limits<double>::quiet_NaN();
  double mean_hours = std::numeric_limits<double>::quiet_NaN();
};

// One threshold logit of the point estimate: P(hours < threshold).
struct RecordFit {
  int threshold = 0;
  std::optional<int> iterations;
  std::string outcome;
  std::optional<int> rows_below;  // rows with hours below the threshold (format 3)
};

struct RecordYear {
  bool flagged = false;
  std::vector<std::string> flags;   // the record's own descriptions of what went wrong
  std::optional<int> replications;  // bootstrap replications done
  std::optional<int> flagged_replications;
  // The point estimate: both sides' samples, threshold logits and second-step wage coefficients
  // (with the names of the design row's entries); empty in records of format 1 and 2.
  std::optional<RecordSample> sample_year;
  std::optional<RecordSample> sample_base;
  std::vector<RecordFit> fits_year;
  std::vector<RecordFit> fits_base;
  std::vector<std::string> regressors;
  std::vector<double> coefficients_year;
  std::vector<double> coefficients_base;
  // bootstrap.bootstrap_file_sha256: the digest of the file holding exactly the counted
  // replications, as the estimator writes it; empty when not recorded (null, or an older record).
  std::string bootstrap_sha256;
};

// One input table as the record describes it.
struct RecordInput {
  std::string path;
  std::string sha256;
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
  // With replicate weights (-repweights): the variance formula's name and Fay's coefficient.
  std::string replicate_variance;
  std::optional<double> replicate_fay;
  std::optional<long long> seed;
  std::optional<int> group_size;
  bool weights_column_recorded = false;  // settings.weights_column is present (null: none)
  std::optional<int> weights_column;
  std::optional<bool> wage_weights;
  std::string data_directory;
  std::map<int, RecordInput> inputs;  // by year
  std::optional<int>
      order;            // settings.order: 1 the forward chain (also when absent), 2 the reverse
  bool detail = false;  // settings.detail: the run wrote detail files (-detail 1)
  int split = 1;        // settings.split: the participation/hours split (-split; absent: 1)
  // The survey design of the replications (absent: none): -cluster, -strata, and -repweights's
  // first column and count.
  std::optional<int> cluster_column;
  std::optional<int> strata_column;
  std::optional<int> replicate_first;
  std::optional<int> replicate_count;
  // detail.groups[].name: the covariate groups of the run's detail files, in their column order.
  std::vector<std::string> detail_groups;
  std::map<int, std::string> detail_files;  // outputs.detail, as bootstrap_files
  // weighting.survey_weights, .bootstrap_weights, .wage_regression: plain-language text.
  std::string survey_weights;
  std::string bootstrap_weights;
  std::string wage_regression;
  std::string units;
  // pit_values.mode: "integrated" for a run with -integrate 1 (also when only settings.integrate
  // says so); empty for a record without the entry (a run with one drawn PIT value per row).
  std::string pit_mode;
  // settings.base_centring: true for a run with -basecentring 1 (absent: false).
  bool base_centring = false;
  // Outputs, as paths usable from the working directory (the record gives them relative to its
  // own folder).
  std::string results;
  std::map<int, std::string> bootstrap_files;
  std::map<int, std::string> coefficient_files;  // the bootstrap replications' wage coefficients
  std::map<int, RecordYear> years;
  // The importer's metadata of the tables (the record's "import", a copy of import.json).
  ImportMetadata import;
};

// The record in `text`, read from the file `path` (which names it in messages and anchors the
// relative output paths).
RunRecord parse_run_record(const std::string& text, const std::string& path);

RunRecord read_run_record(const std::string& path);
