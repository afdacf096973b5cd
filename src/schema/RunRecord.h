#pragma once
// The run record run_<gender>.json as a typed value: the one description of the record's keys
// that the estimator writes and both the estimator (resume) and the report read. The writer
// (`record_json`) lays the record out in the order of the format; the reader (`parse_run_record`)
// checks the type of every field it finds and the range of every whole number before it narrows
// one, so that a record written by hand, by an older program or cut short is refused by name.
//
// Every field may be absent: a record of format 1 to 3, or of a run still going, lacks some. An
// optional field is written only when it holds a value, and the settings of options that only
// some runs use (`integrate`, `base_centring`, `order`, `detail`, the survey design) only for
// those runs: a record without them describes a run without the option.
//
// Adding a setting (a key of "settings", such as another option's value): a field of RunRecord
// and its line in kSettingFields below, which names the key, its type and range, and whether a
// resumed run must share it; the writer, the reader and the resumed run's comparison take it from
// there. Any other key: a field, its spelling once in schema/RecordKeys.h, its line in
// `record_json` and in `parse_run_record` (schema/RunRecord.cpp, side by side). docs/run-record.md
// describes each key. Nothing else spells a key.
//
// This floor needs neither MPI nor OpenSSL: a digest is carried as the text the estimator gave it.
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "schema/ImportMetadata.h"
#include "schema/RecordKeys.h"

// The format id and the version this program writes; records of versions 1 to kRunRecordVersion
// are read.
inline constexpr const char* kRunRecordFormat = "earndecomp-run-record";
inline constexpr int kRunRecordVersion = 4;

// A side's table as the point estimate saw it (format 3): rows, the rows that work, their
// weighted counts and the observed weighted means. NaN where the record has none.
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

// A side's table in `sides`: rows, working rows, hours thresholds K, largest region code M.
struct RecordSide {
  int rows = 0;
  int selected_rows = 0;
  int K = 0;
  int M = 0;
};

// One threshold logit of the point estimate: P(hours < threshold).
struct RecordFit {
  int threshold = 0;
  std::optional<int> iterations;
  std::string outcome;  // "strong", "weak", "no_improvement", "limit", ...
  double log_likelihood = std::numeric_limits<double>::quiet_NaN();  // null: not finite
  std::optional<int> rows_below;  // rows with hours below the threshold (format 3)
};

struct RecordYear {
  bool flagged = false;
  std::vector<std::string> flags;  // the record's own descriptions of what went wrong
  // The point estimate (absent before it is done): both sides' tables, samples, threshold logits,
  // fall-back counts and second-step wage coefficients (with the names of the design row's
  // entries). Samples and coefficients are empty in records of format 1 and 2.
  bool has_point = false;
  std::optional<RecordSide> side_year;
  std::optional<RecordSide> side_base;
  std::optional<RecordSample> sample_year;
  std::optional<RecordSample> sample_base;
  std::vector<RecordFit> fits_year;
  std::vector<RecordFit> fits_base;
  long long point_singular_starts = 0;
  long long point_singular = 0;
  std::vector<std::string> regressors;
  std::vector<double> coefficients_year;
  std::vector<double> coefficients_base;
  // The bootstrap replications counted so far (absent without bootstrap).
  bool has_bootstrap = false;
  std::optional<int> replications;
  std::vector<std::pair<std::string, long long>> outcomes;  // in the record's order
  // Logits whose starting matrix could not be inverted, so that the maximiser started from the
  // identity (records before format 4 call it
  // "reached_line_242"), and singular wage regressions.
  std::optional<long long> singular_starts;
  std::optional<long long> singular;
  std::optional<int> flagged_replications;
  std::optional<int> nonfinite_replications;
  // The SHA-256 digests (lower-case hex) of the year's kept files as they hold exactly the
  // counted replications: the bootstrap file, the wage coefficient file (format 4) and, with
  // -detail 1, the detail file with the point estimate's row (format 4). Empty when not recorded
  // (null, no replication yet, or an older record).
  std::string bootstrap_sha256;
  std::string coefficients_sha256;
  std::string detail_sha256;
};

// One input table as the check before the first year read it: its size and the SHA-256
// checksum of its bytes.
struct RecordInput {
  int year = 0;
  std::string path;
  std::optional<long long> bytes;
  std::string sha256;
  std::optional<int> rows;
  std::optional<int> columns;
  std::optional<int> gender;  // whose table it is: written in a gap run alone, which reads both
};

// A covariate group of the detail files: its name and the design-row entries it holds.
struct RecordDetailGroup {
  std::string name;
  std::vector<int> entries;
};

struct RunRecord {
  std::string path;  // the record file as it was found (not written)
  std::string format;
  std::optional<int> format_version;
  std::string program_name;
  std::string program_version;
  std::vector<std::string> command_line;
  std::string status;  // "running", "finished", "failed", "interrupted" or empty

  // settings
  std::string data_directory;
  std::optional<int> gender;
  std::optional<int> start_year;
  std::optional<int> end_year;
  std::optional<int> base_year;
  std::optional<bool> bootstrap;
  std::optional<int> iterations;
  std::optional<long long> seed;
  bool weights_column_recorded = false;  // settings.weights_column is present (null: none)
  std::optional<int> weights_column;
  std::optional<bool> wage_weights;
  std::optional<int> integrate;  // 1 with -integrate 1, absent otherwise
  bool base_centring = false;    // settings.base_centring: -basecentring 1 (absent: false)
  std::optional<int> group_size;
  std::string output_directory;
  std::optional<int> order;  // 1 the forward chain (also when absent), 2 the reverse
  bool detail = false;       // settings.detail: the run wrote detail files (-detail 1)
  bool gap = false;          // settings.gap: each year against the other gender's (-gap 1)
  std::optional<int> split;  // settings.split: the participation/hours split (-split; absent: 1)
  // The survey design of the replications (absent: none): -cluster, -strata, -repweights's first
  // column and count, and the variance formula of the replicate weights (-repvariance) with
  // Fay's coefficient, the factor and the centre of the squared deviations.
  std::optional<int> cluster_column;
  std::optional<int> strata_column;
  std::optional<int> replicate_first;
  std::optional<int> replicate_count;
  std::string replicate_variance;
  std::optional<double> replicate_fay;
  std::optional<double> replicate_factor;
  std::string replicate_centre;

  // weighting.survey_weights, .bootstrap_weights, .wage_regression: plain-language text.
  std::string survey_weights;
  std::string bootstrap_weights;
  std::string wage_regression;
  // pit_values.mode: "integrated" for a run with -integrate 1 (the reader also takes
  // settings.integrate alone for it); empty for a record without the entry (one drawn PIT value
  // per row). The description is written with the mode.
  std::string pit_mode;
  std::string pit_description;
  std::string units;
  // comparison (a gap run alone): which tables form the two sides, in words and by gender.
  std::optional<int> year_side_gender;
  std::string year_side_tables;
  std::optional<int> base_side_gender;
  std::string base_side_tables;
  std::string gap_words;
  std::string levels_words;
  // split (a run with -split 2 alone): what its r2 to r4 hold.
  std::string split_description;
  // layout: the processes of the run, world_size processes in `groups` groups of group_size.
  std::optional<int> world_size;
  std::optional<int> layout_group_size;
  std::optional<int> groups;

  std::vector<RecordInput> inputs;  // in the record's order, the base year's first
  // The importer's metadata of the tables (a copy of import.json): as written, and as far as
  // the report reads it.
  nlohmann::ordered_json import_json;  // null: none
  ImportMetadata import;

  // outputs: file names relative to the record's folder.
  std::string results;
  std::map<int, std::string> bootstrap_files;
  std::map<int, std::string> coefficient_files;  // the bootstrap replications' wage coefficients
  std::map<int, std::string> detail_files;
  // detail (with -detail 1): the layout of the detail files and the covariate groups in their
  // column order; the groups are named once a year's point estimate gives the design row.
  std::string detail_columns;
  std::string detail_order;
  std::string detail_normalised;
  std::optional<int> design_row_length;
  std::vector<RecordDetailGroup> detail_groups;

  std::string started;
  std::string finished;
  std::map<int, RecordYear> years;
  std::vector<std::string> resumed_at;
};

// One key of the record's "settings": how it is written and read, the field of RunRecord that
// holds it, and, for a setting that a resumed run must share with the run it continues, how a
// refused resume names it.
struct SettingField {
  enum class Kind {
    text,            // a text, always written
    whole,           // a whole number from low to high, written when present
    count,           // a whole number from 0 to 2147483647, written when present
    year,            // a survey year, written when present
    boolean,         // true or false, written when present
    wide,            // a 64-bit whole number, written when present
    nullable_count,  // a count, or null for none; written when `flag` says it is recorded
    true_flag,       // written (as true) only when the flag is set
    one_flag,        // written (as 1) only when the flag is set
  };
  const char* key;
  Kind kind;
  std::string RunRecord::*text = nullptr;
  std::optional<int> RunRecord::*whole = nullptr;
  std::optional<bool> RunRecord::*boolean = nullptr;
  std::optional<long long> RunRecord::*wide = nullptr;
  bool RunRecord::*flag = nullptr;  // true_flag, one_flag; nullable_count: whether it is there
  int low = 0;
  int high = 0;
  const char* range = nullptr;   // whole: the range in words, for a refusal
  const char* shared = nullptr;  // shared on resume: e.g. "gender (-gender)"; null otherwise
};

// The settings in the order of the format (the survey design's replicate weights and their
// variance formula, objects of their own, follow them).
using SK = SettingField::Kind;
inline const SettingField kSettingFields[] = {
    {.key = "data_directory", .kind = SK::text, .text = &RunRecord::data_directory},
    {.key = key::gender,
     .kind = SK::whole,
     .whole = &RunRecord::gender,
     .low = 1,
     .high = 2,
     .range = "1 (men) or 2 (women)",
     .shared = "gender (-gender)"},
    {.key = "start_year",
     .kind = SK::year,
     .whole = &RunRecord::start_year,
     .shared = "first year (-startyear)"},
    {.key = "end_year",
     .kind = SK::year,
     .whole = &RunRecord::end_year,
     .shared = "last year (-endyear)"},
    {.key = key::base_year,
     .kind = SK::year,
     .whole = &RunRecord::base_year,
     .shared = "base year (-baseyear)"},
    {.key = key::bootstrap,
     .kind = SK::boolean,
     .boolean = &RunRecord::bootstrap,
     .shared = "bootstrap (-bootstrap)"},
    {.key = key::iterations,
     .kind = SK::count,
     .whole = &RunRecord::iterations,
     .shared = "iterations (-iterations)"},
    {.key = key::seed, .kind = SK::wide, .wide = &RunRecord::seed, .shared = "seed (-seed)"},
    {.key = "weights_column",
     .kind = SK::nullable_count,
     .whole = &RunRecord::weights_column,
     .flag = &RunRecord::weights_column_recorded,
     .shared = "survey weights column (-weights)"},
    {.key = "wage_weights",
     .kind = SK::boolean,
     .boolean = &RunRecord::wage_weights,
     .shared = "weighted wage regression (-wageweights)"},
    {.key = "integrate",
     .kind = SK::whole,
     .whole = &RunRecord::integrate,
     .low = 0,
     .high = 1,
     .range = "0 or 1",
     .shared = "integrated PIT values (-integrate)"},
    {.key = "base_centring",
     .kind = SK::true_flag,
     .flag = &RunRecord::base_centring,
     .shared = "base-year centring of the counterfactuals (-basecentring)"},
    {.key = key::group_size, .kind = SK::count, .whole = &RunRecord::group_size},
    {.key = "output_directory", .kind = SK::text, .text = &RunRecord::output_directory},
    {.key = key::order,
     .kind = SK::whole,
     .whole = &RunRecord::order,
     .low = 1,
     .high = 2,
     .range = "1 (forward) or 2 (reverse)",
     .shared = "order of the chain (-order)"},
    {.key = key::detail,
     .kind = SK::one_flag,
     .flag = &RunRecord::detail,
     .shared = "detailed decomposition (-detail)"},
    {.key = key::gap, .kind = SK::one_flag, .flag = &RunRecord::gap, .shared = "gender gap (-gap)"},
    {.key = key::split,
     .kind = SK::whole,
     .whole = &RunRecord::split,
     .low = 1,
     .high = 2,
     .range = "1 or 2",
     .shared = "participation/hours split (-split)"},
    {.key = "cluster_column",
     .kind = SK::count,
     .whole = &RunRecord::cluster_column,
     .shared = "cluster column (-cluster)"},
    {.key = "strata_column",
     .kind = SK::count,
     .whole = &RunRecord::strata_column,
     .shared = "stratum column (-strata)"},
};

// The record as written, keys in the order of the format.
nlohmann::ordered_json record_json(const RunRecord& record);

// The record's text: a path or command-line word that is not UTF-8 (a folder named in Latin-1,
// say) cannot be JSON text; its bad bytes become U+FFFD, so that the record still names the run.
std::string record_text(const RunRecord& record, int indent = -1);

// The record in `text`, read from the file `path` (which names it in messages). Raises
// InputError "<path>: not a run record (...)" when the text is not a JSON object of this format,
// and "<path>: <key> is not <what>" or "<path>: <key> is <value>, not <range>" for a field of the
// wrong type or a whole number out of its range (a 64-bit value is never narrowed; a number
// beyond the range of a double is not a run record).
RunRecord parse_run_record(const std::string& text, const std::string& path);

// The input table of `year`, or null (the last entry when a year is listed twice).
const RecordInput* input_of(const RunRecord& record, int year);

// The entry of `year`, or null.
const RecordYear* year_of(const RunRecord& record, int year);
