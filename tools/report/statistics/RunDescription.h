#pragma once
// What every output says about the run it reports: who (gender), against which base year, over
// which years, with which weighting, in which units, and which kind of interval. Taken from the run
// record when there is one; the command line can supply the gender and the base year without one.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/Decomposition.h"
#include "report/statistics/YearReport.h"

struct RunDescription {
  std::optional<int> gender;  // 1 men, 2 women
  std::optional<int> base_year;
  std::string survey_weights;  // the record's plain-language weighting; empty when unknown
  std::string bootstrap_weights;
  std::string wage_regression;
  std::string pit_mode;  // the records' pit_values.mode; empty for drawn PIT values or unknown
  // The records' settings.base_centring (-basecentring 1): the year's rows re-centred at the base
  // year's shares before the base year's hours models see them, which changes r2 to r4.
  bool base_centring = false;
  // Empty: the estimator's own definition (kDefaultUnits). With the importer's metadata in the
  // record, its prices ("hundreds of 2012 dollars a year"); the survey weights then name the
  // weight variable (RecordedImport.h).
  std::string units;
  // The factor from the levels as the estimator writes them to `units`: 100 when the import's
  // prices make them hundreds of dollars and the report shows dollars; 1 otherwise.
  double level_scale = 1.0;
  // With the importer's metadata: the extract variable of each role it mapped ("group" -> METRO),
  // for labels that name what the import read.
  std::map<std::string, std::string> import_variables;
  IntervalKind interval = IntervalKind::kPercentile;
  // With replicate weights: how their variance is formed ("successive difference (4/N)").
  std::string replicate_variance;
  // What gives the standard errors, as every output names it (variance_method in
  // ReplicateVariance.h): "bootstrap", "bootstrap by cluster within strata", "replicate weights
  // (Fay BRR, ρ = 0.5)", ...
  std::string variance_method = "bootstrap";
  std::vector<std::string> records;         // the run records read
  std::vector<std::string> pooled_records;  // records of bootstrap runs pooled with the first
  // What every output must say before its numbers: an unfinished run, years without a point
  // estimate (each also said on standard error).
  std::vector<std::string> warnings;
  // "run not finished: status running" when the report is of an unfinished run (--unfinished).
  std::string unfinished;
  std::string program_version;
  std::string status;
  ChainOrder order = ChainOrder::kForward;  // the run record's settings.order
  // A gap run (-gap 1): the other gender, the reference group whose table of each year is the
  // base side; absent for a run against a base year (ComparisonWording.h).
  std::optional<int> gap_other_gender;
  int split = 1;                   // the run record's settings.split
  std::vector<std::string> notes;  // for standard output, e.g. import metadata left unused
};

// The unit of the five levels as the estimator defines them.
inline constexpr const char* kDefaultUnits =
    "mean modelled annual earnings: hundreds of hours a year times the hourly wage";

// "Women", "Men", or "Gender not given".
std::string gender_label(const RunDescription& run);

// "women", "men", "gender-unknown".
std::string gender_slug(const RunDescription& run);

// "<what>-<women|men|gender-unknown>-<base year|base-unknown>": the stem of a table's label, unique
// across the tables of both genders' reports in one paper.
std::string label_stem(const std::string& what, const RunDescription& run);

// "1977-2019", "1990" (first and last year of the report).
std::string year_span(const std::vector<YearReport>& report);

// "Women, base year 1976, 1976-2019" (parts that are unknown say so).
std::string subject_line(const RunDescription& run, const std::vector<YearReport>& report);

// "survey weights: none; bootstrap weights: exponential ...; wage regression: ..." or, without a
// record, "unknown (...)"; callers put "Weighting: " before it.
std::string weighting_line(const RunDescription& run);

std::string units_line(const RunDescription& run);

// "PIT values: integrated (...)" for estimates from -integrate 1; empty otherwise, so that the
// outputs of runs with drawn PIT values read as they always have.
std::string pit_line(const RunDescription& run);

// "Centring: the counterfactuals are centred at the base year (-basecentring 1): ..." for
// estimates from -basecentring 1, what that means in one sentence; empty otherwise, so that the
// outputs of runs at the year's own centring read as they always have.
std::string centring_line(const RunDescription& run);

// What a table's own notes say of the centring (the whole sentence is in the notes to all
// tables): empty without -basecentring 1.
std::string centring_short_line(const RunDescription& run);

// A setting that changes the numbers, by the name and in the words every output uses for it, for
// the outputs that set two runs side by side. `said` is false for a setting at the estimator's
// definition that the run's own outputs never mention (the year's own centring).
struct RunSetting {
  std::string name;
  std::string value;
  bool said = true;
  // What two runs are compared by, when not the value: the weighting by the survey weights and
  // the wage regression (the bootstrap weights do not enter the estimates, and a run without
  // replications has none; their design is in the standard errors).
  std::string compared;
  bool known = true;  // false: the run has no record, so the setting is not compared
};

// The weighting, the PIT values, the centring, the order of the chain and what gives the standard
// errors (only with `bootstrap`, when the report has the run's replications), in that order.
// Without a run record only the weighting, which then says it is unknown.
std::vector<RunSetting> numbers_settings(const RunDescription& run, bool bootstrap);

// "weighting: ...; PIT values: drawn; order of the chain: forward; standard errors: bootstrap",
// the settings that are said, joined.
std::string settings_sentence(const std::vector<RunSetting>& settings);

// The names of the settings in which two runs differ, in their order; empty when they agree (a
// setting that one run lacks or does not know, having no record, is not compared).
std::vector<std::string> differing_settings(const std::vector<RunSetting>& a,
                                            const std::vector<RunSetting>& b);

// The standard errors by their method, to open a sentence: "Bootstrap standard errors" (the plain
// bootstrap), "Standard errors of the bootstrap by cluster within strata", "Standard errors from
// replicate weights (Fay BRR, ρ = 0.5)".
std::string standard_errors_words(const RunDescription& run);

// The replications by their method, after a count: "bootstrap replications", "replications of
// the bootstrap by cluster within strata", "replicate estimates (successive-difference replicate
// weights)".
std::string replications_words(const RunDescription& run);

// Whether the run's replications are a survey's replicate weights, not bootstrap draws.
bool replicate_weights_run(const RunDescription& run);

// "95% percentile intervals" and the like.
std::string interval_line(const RunDescription& run);

// What the ! of the hours component and its share means (unreliable_quantity), for every output
// that marks them: the coverage suite's finding, and in the reverse chain which difference the
// hours component is there.
std::string unreliable_note(const RunDescription& run);

// Where the intervals come from, as sentences for the notes of the tables, one per subject so that
// a table can give only those that apply to it; a subject that does not apply to the run (the
// bias and the hours split with replicate weights) is empty.
struct IntervalNoteParts {
  std::string kind;           // the kind of interval
  std::string errors;         // where the standard errors come from
  std::string participation;  // the participation component's shifted distribution
  std::string bias;           // the bootstrap bias and its mark
  std::string split;          // the fragile split between participation and hours
  std::string unreliable;     // the ! of the hours columns
  std::string base_row;       // the base year's own row
};
IntervalNoteParts interval_note_parts(const RunDescription& run);

// All of them, in that order, without the empty ones.
std::vector<std::string> interval_notes(const RunDescription& run);

// What applies to every table and figure of a report, said once in its notes file instead of
// under each table: the weighting, the PIT values, how the intervals and standard errors are
// formed, the participation component's shift, the bootstrap bias, the fragile split between
// participation and hours, what the ! of the hours component means, and each flagged year with
// the run record's reasons.
std::vector<std::string> report_notes(const RunDescription& run,
                                      const std::vector<YearReport>& report);

// A table's note for a paper: empty when the report's notes file says it (an exact sentence of
// report_notes), a short line for the ! of the hours component, else the note itself.
std::string own_note(const std::string& note, const RunDescription& run);

// Whether own_note shortens or drops the note: the table then says where the rest is
// (kSeeReportNotes).
bool said_in_report_notes(const std::string& note, const RunDescription& run);

inline constexpr const char* kSeeReportNotes =
    "Weighting, PIT values, intervals and flagged years: see the notes to all tables.";

// A covariate group of the detailed decomposition in words, as a reader knows it: "education",
// "experience \u00d7 education", "non-white", "selection term"; the column-3 group and the region
// with the import's variable when the metadata names it ("column-3 group (METRO)"). A name the
// report does not know stays as the record spells it.
std::string group_label(const std::string& name, const RunDescription& run);
