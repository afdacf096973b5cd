/*
 * Gathers in memory what a run of the estimation has done so far (inputs, output files, point
 * estimates, bootstrap counts) and turns it into one JSON document. The setters only change
 * members; to_json() builds the document afresh from them and save() replaces the file with it, so
 * a change reaches the disk only at the next save(). Reading goes the other way: the recorded_
 * functions take single values out of an earlier record, and continue_from() restores the counts
 * of a run that is resumed. That call belongs before the first new replication is added, because
 * it overwrites a year's counts instead of adding to them.
 */
#include "run/record/RunRecord.h"

#include <algorithm>
#include <climits>
#include <ctime>
#include <limits>
#include <utility>

#include "data/DetailFiles.h"
#include "data/InputError.h"
#include "data/RegressorNames.h"
#include "data/SurveyTable.h"
#include "estimation/CovariateGroups.h"
#include "foundation/AtomicFile.h"
#include "foundation/IOException.h"
#include "run/record/DesignRecord.h"
#include "run/record/RecordNumbers.h"
#include "run/settings/ProgramVersion.h"

namespace {

// Every outcome the record counts, in the order it lists them; any other code is listed after
// these when it occurs.
constexpr RetVal kListedOutcomes[] = {StrongConvergence, WeakConvergence, NoImprovement,
                                      MaxIterations};

// How a fit that did not converge strongly is described in a flag.
std::string outcome_phrase(RetVal outcome) {
  // The default covers codes without a phrase of their own through outcome_name(), so InProgress
  // reads "outcome inprogress".
  switch (outcome) {
    case WeakConvergence:
      return "weak convergence";
    case MaxIterations:
      return "iteration limit";
    case NoImprovement:
      return "no improvement in line search";
    case FunctionFailed:
      return "function evaluation failed";
    default:
      return std::string("outcome ") + outcome_name(outcome);
  }
}

// Appends to `flags` in a fixed order: the fits by threshold, then the singular regression, then
// the side's extrapolation messages as they stand. Thresholds are counted from 1 in the text:
// fits[2] at MaxIterations on the base side gives "threshold logit 3 of the base side: iteration
// limit".
void add_side_flags(const SideDiagnostics& side, const char* name,
                    std::vector<std::string>& flags) {
  for (std::size_t j = 0; j < side.fits.size(); ++j) {
    if (side.fits[j].outcome == StrongConvergence) continue;
    flags.push_back("threshold logit " + std::to_string(j + 1) + " of the " + name +
                    " side: " + outcome_phrase(side.fits[j].outcome));
  }
  if (side.singular != 0)
    flags.push_back(std::string("singular wage regression (") + name + " side)");
  flags.insert(flags.end(), side.extrapolation.begin(), side.extrapolation.end());
}

nlohmann::ordered_json side_json(const SideDiagnostics& side) {
  nlohmann::ordered_json j;
  j["rows"] = side.rows;
  j["selected_rows"] = side.selected_rows;
  j["K"] = side.K;
  j["M"] = side.M;
  return j;
}

nlohmann::ordered_json fits_json(const SideDiagnostics& side) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t j = 0; j < side.fits.size(); ++j) {
    const LogitFit& fit = side.fits[j];
    nlohmann::ordered_json entry;
    entry["threshold"] = j + 1;
    entry["iterations"] = fit.iterations;
    entry["outcome"] = outcome_name(fit.outcome);
    // JSON has no value for a log-likelihood that is not finite; null says "not a number".
    entry["log_likelihood"] = fit.log_likelihood;
    // rows_below may be shorter than the list of fits, or empty; such an entry goes without the
    // field, so no count is made up for it.
    if (j < side.sample.rows_below.size()) entry["rows_below"] = side.sample.rows_below[j];
    list.push_back(std::move(entry));
  }
  return list;
}

// The observed counts and means of a side's table (SampleSummary).
nlohmann::ordered_json sample_json(const SideDiagnostics& side) {
  const SampleSummary& s = side.sample;
  nlohmann::ordered_json j;
  j["rows"] = side.rows;
  j["selected_rows"] = side.selected_rows;
  j["weighted_rows"] = s.weighted_rows;
  j["weighted_selected_rows"] = s.weighted_selected_rows;
  j["selected_rows_without_wage"] = s.selected_without_wage;
  j["mean_earnings"] = s.mean_earnings;
  j["participation_rate"] = s.participation_rate;
  j["mean_hours"] = s.mean_hours;
  return j;
}

// The entry of `year` in a record's list of years, or null.
const nlohmann::json* recorded_year(const nlohmann::json& record, int year) {
  // A record of the wrong shape counts as one without the year, so nothing is raised here. The
  // range from `year` to `year` makes whole_number_in() a test of type and equality in one. The
  // pointer leads into `record` and is good only while that object lives unchanged; of two entries
  // for the same year the first wins.
  const auto years = record.find("years");
  if (years == record.end() || !years->is_array()) return nullptr;
  for (const nlohmann::json& entry : *years) {
    const auto y = entry.find("year");
    if (y != entry.end() && whole_number_in(*y, year, year)) return &entry;
  }
  return nullptr;
}

// A count in a recorded object: a whole number, at least 0.
long recorded_count(const nlohmann::json& object, const std::string& key, const std::string& where,
                    std::int64_t most = std::numeric_limits<std::int64_t>::max()) {
  return static_cast<long>(recorded_whole_number(object, key, where, 0, most));
}

// The outcome a record names, as outcome_name() writes it.
RetVal outcome_named(const std::string& name, const std::string& where) {
  // The inverse of outcome_name(), found by trying each code, so the two cannot drift apart in
  // spelling. A code added there must be added to this list as well, or a resumed run would refuse
  // a record that counts it.
  for (RetVal code : {StrongConvergence, InProgress, WeakConvergence, MaxIterations, NoImprovement,
                      FunctionFailed, NotRun}) {
    if (name == outcome_name(code)) return code;
  }
  throw InputError(where + ": unknown outcome \"" + name + "\"");
}

}  // namespace

// Answers 0 for whatever cannot be read as a count: no such year, no bootstrap object, no field,
// or a value outside 0 to INT_MAX. That upper limit is what lets the result be cast to int without
// loss.
int recorded_replications(const nlohmann::json& record, int year) {
  const nlohmann::json* entry = recorded_year(record, year);
  if (entry == nullptr) return 0;
  const auto boot = entry->find("bootstrap");
  if (boot == entry->end() || !boot->is_object()) return 0;
  const auto n = boot->find("replications");
  if (n == boot->end()) return 0;
  return static_cast<int>(whole_number_in(*n, 0, INT_MAX).value_or(0));
}

// An empty string means that the record gives no digest. This includes the null that year_json()
// writes for a year with no replications counted, as well as a missing entry or one that is not a
// string.
std::string recorded_bootstrap_sha256(const nlohmann::json& record, int year) {
  const nlohmann::json* entry = recorded_year(record, year);
  if (entry == nullptr) return {};
  const nlohmann::json::json_pointer at("/bootstrap/bootstrap_file_sha256");
  if (!entry->contains(at) || !(*entry)[at].is_string()) return {};
  return (*entry)[at].get<std::string>();
}

// These names are written into the record and read back by outcome_named(), so changing one makes
// earlier records that count this outcome impossible to resume. They are separate from the longer
// phrases of the flags. A value outside the listed codes falls through to "unknown", which
// outcome_named() does not accept.
const char* outcome_name(RetVal outcome) {
  switch (outcome) {
    case StrongConvergence:
      return "strong";
    case WeakConvergence:
      return "weak";
    case NoImprovement:
      return "no_improvement";
    case MaxIterations:
      return "limit";
    case InProgress:
      return "inprogress";
    case FunctionFailed:
      return "functionfailed";
    case NotRun:
      return "notrun";
  }
  return "unknown";
}

// The text is 20 characters long for a four-digit year and so fits the buffer with its terminator.
// gmtime_r fills the local `parts` and not a buffer shared with other callers.
std::string utc_timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The start time is taken here, at construction; continue_from() puts the earlier run's start in
// its place. Nothing is written to `path` until save().
RunRecord::RunRecord(std::string path, const RunSettings& settings,
                     std::vector<std::string> command_line, GroupLayout layout)
    : path_(std::move(path)),
      settings_(settings),
      command_line_(std::move(command_line)),
      layout_(layout),
      started_(utc_timestamp()) {}

// A table that serves two years, such as the base year's when it is also a year of the run, is
// listed once, under the year that named it first. Paths are compared as text, so two spellings of
// one file count as two tables.
void RunRecord::add_input(const InputTable& table) {
  for (const InputTable& known : inputs_) {
    if (known.path == table.path) return;
  }
  inputs_.push_back(table);
}

void RunRecord::set_results_file(const std::string& name) { results_file_ = name; }

// Keyed by year, so naming the file again after each batch of replications leaves one entry.
void RunRecord::set_bootstrap_file(int year, const std::string& name) {
  bootstrap_files_[year] = name;
}

void RunRecord::set_coefficient_file(int year, const std::string& name) {
  coefficient_files_[year] = name;
}

// Makes the year's entry if there is none and leaves its bootstrap counts alone, so the point
// estimate and the replications may arrive in either order. A second call for a year replaces the
// first estimate.
void RunRecord::set_point_estimate(int year, const Replication& point) {
  YearEntry& entry = years_[year];
  entry.has_point = true;
  entry.point = point;
  // The year analysis writes the detail file with the point estimate, before it reports it.
  if (settings_.detail) detail_files_[year] = survey::detail_file_name(settings_.gender, year);
}

// Adds to running totals, so a replication passed twice is counted twice. The fits of both sides
// go into one table of outcomes: with 4 thresholds a side, one replication adds 8 outcomes but
// raises `replications` by 1. Rows must come in the order in which they stand in the bootstrap
// file, since they also feed its digest.
void RunRecord::add_bootstrap_replication(int year, const Replication& replication) {
  BootstrapCounts& counts = years_[year].bootstrap;
  ++counts.replications;
  for (const SideDiagnostics* side : {&replication.year, &replication.base}) {
    for (const LogitFit& fit : side->fits) ++counts.outcomes[fit.outcome];
    counts.reached_line_242 += side->reached_line_242;
    counts.singular += side->singular;
  }
  // Counts replications, not faults: one with three weak fits and a singular regression adds 1
  // here, while the outcome and singular totals take each of them.
  if (replication.flagged()) ++counts.flagged_replications;
  if (!replication.estimates_finite()) ++counts.nonfinite_replications;
  counts.file.add(replication.row);
}

// Worked out from the entry at each call, so the reasons follow the counts as replications are
// added. RunBookkeeping prints them as warnings when a year is done, and year_json() calls a year
// flagged exactly when this list is not empty. A year without an entry gives no flags.
std::vector<std::string> RunRecord::flags(int year) const {
  std::vector<std::string> flags;
  const auto found = years_.find(year);
  if (found == years_.end()) return flags;
  const YearEntry& entry = found->second;
  if (entry.has_point) {
    add_side_flags(entry.point.year, "year", flags);
    add_side_flags(entry.point.base, "base", flags);
    const std::string nonfinite = nonfinite_estimates(entry.point.row);
    if (!nonfinite.empty()) flags.push_back("point estimate not finite (" + nonfinite + ")");
  }
  // Only totals are kept for the replications, so the flag gives their number and not which ones:
  // 3 flagged out of 500 reads "bootstrap: 3 of 500 replications with ...".
  const BootstrapCounts& counts = entry.bootstrap;
  if (counts.flagged_replications > 0) {
    flags.push_back("bootstrap: " + std::to_string(counts.flagged_replications) + " of " +
                    std::to_string(counts.replications) +
                    " replications with a fit not strongly converged or a singular regression");
  }
  if (counts.nonfinite_replications > 0) {
    flags.push_back("bootstrap: " + std::to_string(counts.nonfinite_replications) + " of " +
                    std::to_string(counts.replications) +
                    " replications with an estimate that is not finite (nan or inf)");
  }
  return flags;
}

// kept[k] must hold the rows of year start_year + k, and exactly the replications that `previous`
// counts. The number of replications and the digest are taken from these rows, while outcomes,
// singular regressions and flags are copied from the record, because a row does not carry them.
// With more or fewer rows the two halves would describe different sets. Raises InputError when a
// year with kept rows has no usable counts.
void RunRecord::continue_from(const nlohmann::json& previous,
                              const std::vector<std::vector<ResultRow>>& kept) {
  const auto started = previous.find("started");
  if (started != previous.end() && started->is_string()) started_ = started->get<std::string>();
  const nlohmann::json::json_pointer earlier("/resume/resumed_at");
  if (previous.contains(earlier) && previous[earlier].is_array()) {
    for (const nlohmann::json& at : previous[earlier]) {
      if (at.is_string()) resumed_at_.push_back(at.get<std::string>());
    }
  }
  // Added after the times copied from the earlier record, so a run resumed twice lists both,
  // oldest first.
  resumed_at_.push_back(utc_timestamp());

  for (std::size_t k = 0; k < kept.size(); ++k) {
    // A year with nothing kept starts from zero like a new one, and what the earlier record says
    // of it is not looked at.
    if (kept[k].empty()) continue;
    const int year = settings_.start_year + static_cast<int>(k);
    const std::string where = path_ + ": year " + std::to_string(year) + ", bootstrap";
    const nlohmann::json* entry = recorded_year(previous, year);
    if (entry == nullptr || !entry->contains("bootstrap") || !(*entry)["bootstrap"].is_object()) {
      throw InputError(where + ": no counts of the replications on file");
    }
    const nlohmann::json& boot = (*entry)["bootstrap"];
    BootstrapCounts& counts = years_[year].bootstrap;
    // Starting from empty counts clears the digest and any outcome that the record does not name,
    // so the assignments below give the whole state.
    counts = BootstrapCounts();
    counts.replications = static_cast<int>(kept[k].size());
    // The digest is rebuilt from the rows, not copied from the record, so that replications added
    // later extend it and it covers the old and new rows together.
    for (const ResultRow& row : kept[k]) counts.file.add(row);
    const auto outcomes = boot.find("outcomes");
    if (outcomes == boot.end() || !outcomes->is_object()) {
      throw InputError(where + ": outcomes are not a table of counts");
    }
    for (const auto& [name, n] : outcomes->items()) {
      const long count = recorded_count(*outcomes, name, where + " outcomes");
      // A count of 0 is dropped before its name is looked up. For the four listed outcomes
      // year_json() writes the 0 again, so "limit": 0 survives the round trip without an entry
      // here.
      if (count > 0) counts.outcomes[outcome_named(name, where)] = count;
    }
    counts.reached_line_242 = recorded_count(boot, "reached_line_242", where);
    counts.singular = recorded_count(boot, "singular", where);
    // These two members are int, unlike the totals above, so INT_MAX is the limit when they are
    // read and the cast cannot cut a larger number.
    counts.flagged_replications =
        static_cast<int>(recorded_count(boot, "flagged_replications", where, INT_MAX));
    counts.nonfinite_replications =
        static_cast<int>(recorded_count(boot, "nonfinite_replications", where, INT_MAX));
    // Named here already, so the outputs list the file even when the year has no replications left
    // to run.
    bootstrap_files_[year] = survey::bootstrap_file_name(settings_.gender, year);
  }
}

// Sets the end time and status in memory only; the caller must save() afterwards, as
// RunBookkeeping does on both success and failure.
void RunRecord::finish(bool ok) {
  finished_ = utc_timestamp();
  status_ = ok ? "finished" : "failed";
}

void RunRecord::mark_interrupted() {
  finished_ = utc_timestamp();
  status_ = "interrupted";
}

// Null also for a year that has bootstrap counts but no point estimate yet. The pointer leads into
// the map, where entries stay in place as other years are added; a new estimate for the same year
// changes what it points to.
const Replication* RunRecord::point_estimate(int year) const {
  const auto found = years_.find(year);
  return found != years_.end() && found->second.has_point ? &found->second.point : nullptr;
}

// The parts depend on how far the year has come: sides and point estimate appear once the estimate
// is set, the bootstrap object in every entry of a run with bootstrap, even at 0 replications.
nlohmann::ordered_json RunRecord::year_json(int year, const YearEntry& entry) const {
  nlohmann::ordered_json j;
  j["year"] = year;
  const std::vector<std::string> reasons = flags(year);
  j["flagged"] = !reasons.empty();
  j["flags"] = reasons;
  if (entry.has_point) {
    const Replication& p = entry.point;
    j["sides"]["year"] = side_json(p.year);
    j["sides"]["base"] = side_json(p.base);
    nlohmann::ordered_json& point = j["point_estimate"];
    point["fits"]["year"] = fits_json(p.year);
    point["fits"]["base"] = fits_json(p.base);
    point["reached_line_242"] = p.year.reached_line_242 + p.base.reached_line_242;
    point["singular"] = p.year.singular + p.base.singular;
    // One known side is enough for both to be written, so a reader finds either both samples or
    // none.
    if (p.year.sample.known || p.base.sample.known) {
      point["sample"]["year"] = sample_json(p.year);
      point["sample"]["base"] = sample_json(p.base);
    }
    // The second step of both sides, with the names of the design row's entries. The design row
    // is 2 kx long with kx = M + 35 of the all-rows sample; the two sides share it.
    if (!p.year.coefficients.empty()) {
      nlohmann::ordered_json& wage = point["wage_equation"];
      // Recovers M from the length of the coefficients: 90 of them make kx = 45, and 45 - 35 gives
      // M = 10.
      wage["regressors"] = design_row_names(static_cast<int>(p.year.coefficients.size() / 2) - 35);
      wage["year"] = p.year.coefficients;
      wage["base"] = p.base.coefficients;
    }
  }
  if (settings_.bootstrap) {
    const BootstrapCounts& counts = entry.bootstrap;
    nlohmann::ordered_json& boot = j["bootstrap"];
    boot["replications"] = counts.replications;
    nlohmann::ordered_json outcomes;
    // The listed outcomes come first and are written even at 0, so their keys are there in every
    // record; the loop after this one appends other codes that occurred.
    for (RetVal code : kListedOutcomes) {
      const auto n = counts.outcomes.find(code);
      outcomes[outcome_name(code)] = n == counts.outcomes.end() ? 0 : n->second;
    }
    for (const auto& [code, n] : counts.outcomes) {
      if (!outcomes.contains(outcome_name(code))) outcomes[outcome_name(code)] = n;
    }
    boot["outcomes"] = std::move(outcomes);
    boot["reached_line_242"] = counts.reached_line_242;
    boot["singular"] = counts.singular;
    boot["flagged_replications"] = counts.flagged_replications;
    boot["nonfinite_replications"] = counts.nonfinite_replications;
    // The file that holds exactly the counted replications; a resumed run keeps only that one.
    if (counts.replications > 0) {
      // The digest of the rows so far. It is asked for at each save while rows are still being
      // added, so it has to match the file as it stands after each batch.
      boot["bootstrap_file_sha256"] = counts.file.sha256();
    } else {
      boot["bootstrap_file_sha256"] = nullptr;
    }
  }
  return j;
}

// Keys appear in the order in which they are set here, because ordered_json keeps insertion order.
// Optional settings are left out at their default, so a reader must take a missing key as the
// default and not as an error.
nlohmann::ordered_json RunRecord::to_json() const {
  const RunSettings& s = settings_;
  nlohmann::ordered_json j;
  j["format"] = std::string(survey::kRunRecordFormat);
  j["format_version"] = 3;
  j["program"]["name"] = "earndecomp";
  j["program"]["version"] = program_version();
  j["command_line"] = command_line_;

  nlohmann::ordered_json& settings = j["settings"];
  settings["data_directory"] = s.directory;
  settings["gender"] = s.gender;
  settings["start_year"] = s.start_year;
  settings["end_year"] = s.end_year;
  settings["base_year"] = s.base_year;
  settings["bootstrap"] = s.bootstrap;
  settings["iterations"] = s.iterations;
  settings["seed"] = s.seed;
  // Without survey weights the key stays and holds null, unlike the optional settings further
  // down, which are left out.
  if (s.weights_column) {
    settings["weights_column"] = *s.weights_column;
  } else {
    settings["weights_column"] = nullptr;
  }
  settings["wage_weights"] = s.wage_weights;
  // Written only with -integrate 1, so that the record of a run with drawn PIT values stays as
  // it was before the option existed.
  if (s.integrate_pit) settings["integrate"] = 1;
  if (s.base_centring) settings["base_centring"] = true;  // absent: the default
  settings["group_size"] = layout_.group_size;
  settings["output_directory"] = s.output_directory.empty() ? "." : s.output_directory;
  // Named only when used, so that the record of a run without them stays as it was.
  if (s.order != 1) settings["order"] = s.order;
  if (s.detail) settings["detail"] = 1;
  if (s.split != 1) settings["split"] = s.split;

  nlohmann::ordered_json& weighting = j["weighting"];
  weighting["survey_weights"] =
      s.weights_column ? "column " + std::to_string(*s.weights_column) : std::string("none");
  weighting["bootstrap_weights"] = s.bootstrap ? "exponential (-ln u), Bayesian bootstrap" : "none";
  weighting["wage_regression"] = s.wage_weights ? "weighted least squares with the row weights"
                                                : "unweighted (-wageweights 0)";
  record_design(s, settings, weighting);
  if (s.integrate_pit) {
    // The mode of the hours categories, and the seed of their PIT draws: none in this mode (a
    // record without this entry comes from the drawn mode, one PIT value per row from a fresh
    // engine seeded 5489 in each first step).
    j["pit_values"]["mode"] = "integrated";
    j["pit_values"]["seed"] = nullptr;
    j["pit_values"]["description"] =
        "each hours category is its exact expectation over the row's PIT interval; no draws";
  }
  if (s.split != 1) {
    // Which participation/hours split the results' r2 to r4 give (absent: the chain's own).
    j["split"]["kind"] = s.split;
    j["split"]["description"] =
        "r2, r3 and r4 moved by the bias that the hours logits' estimation noise puts into "
        "r1 - r2, r1 - r3 and r1 - r4 (perturbed logits, estimation/SplitCorrection.h); r1 and "
        "r5 as in split 1";
  }
  j["units"] = "mean modelled annual earnings: hundreds of hours a year times the hourly wage";

  j["layout"]["world_size"] = layout_.world_size;
  j["layout"]["group_size"] = layout_.group_size;
  j["layout"]["groups"] = layout_.groups;

  nlohmann::ordered_json inputs = nlohmann::ordered_json::array();
  for (const InputTable& t : inputs_) {
    nlohmann::ordered_json entry;
    entry["year"] = t.year;
    entry["path"] = t.path;
    entry["bytes"] = t.bytes;
    entry["sha256"] = t.sha256;
    entry["rows"] = t.rows;
    entry["columns"] = t.columns;
    inputs.push_back(std::move(entry));
  }
  j["inputs"] = std::move(inputs);
  if (!import_.is_null()) j["import"] = import_;

  nlohmann::ordered_json& outputs = j["outputs"];
  // Set to an object first, so that a record saved before any output exists shows {} and not null.
  outputs = nlohmann::ordered_json::object();
  if (!results_file_.empty()) outputs["results"] = results_file_;
  if (!bootstrap_files_.empty()) {
    nlohmann::ordered_json files;
    // JSON keys are strings, hence the conversion; the map hands the years over in rising order.
    for (const auto& [year, name] : bootstrap_files_) files[std::to_string(year)] = name;
    outputs["bootstrap"] = std::move(files);
  }
  if (!coefficient_files_.empty()) {
    nlohmann::ordered_json files;
    for (const auto& [year, name] : coefficient_files_) files[std::to_string(year)] = name;
    outputs["coefficients"] = std::move(files);
  }
  if (!detail_files_.empty()) {
    nlohmann::ordered_json files;
    for (const auto& [year, name] : detail_files_) files[std::to_string(year)] = name;
    outputs["detail"] = std::move(files);
  }
  if (s.detail) j["detail"] = detail_json();

  j["started"] = started_;
  // Absent until finish() or mark_interrupted() has been called, so a record without it is of a
  // run still going or one that ended without marking its record.
  if (!finished_.empty()) j["finished"] = finished_;
  j["status"] = status_;

  nlohmann::ordered_json years = nlohmann::ordered_json::array();
  for (const auto& [year, entry] : years_) years.push_back(year_json(year, entry));
  j["years"] = std::move(years);
  if (!resumed_at_.empty()) j["resume"]["resumed_at"] = resumed_at_;
  return j;
}

// The texts are there from the first save, but the row length and the groups only once some year
// has a point estimate with M of at least 1.
nlohmann::ordered_json RunRecord::detail_json() const {
  nlohmann::ordered_json d;
  d["columns"] =
      "year, replication (0 the point estimate, then the bootstrap replications 1, 2, ...), the "
      "wage-structure contribution of each group, then the composition contribution of each";
  d["order"] = settings_.order == 2 ? "reverse: wage structure L2 - L3, composition L1 - L2"
                                    : "forward: wage structure r3 - r4, composition r4 - r5";
  d["normalised"] =
      "column3_group and region: deviations from the group's mean effect, the constant adjusted; "
      "the centred education dummies need no normalisation";
  // The design row's layout follows from M, the same in every year; the groups are named once a
  // year's point estimate gives it.
  for (const auto& [year, entry] : years_) {
    if (!entry.has_point || entry.point.year.M < 1) continue;
    // With M = 10, kx is 45 and the design row has 90 entries.
    const int kx = entry.point.year.M + 35;
    nlohmann::ordered_json groups = nlohmann::ordered_json::array();
    for (const CovariateGroup& g : covariate_groups(kx, 2 * kx)) {
      groups.push_back({{"name", g.name}, {"entries", g.entries}});
    }
    d["design_row_length"] = 2 * kx;
    d["groups"] = std::move(groups);
    // One year is enough, as the layout is the same for all of them.
    break;
  }
  return d;
}

// Bytes that are not valid UTF-8, which a path or a command line can contain, are replaced by the
// Unicode replacement character; by default dump() would raise an error and the record would be
// lost. Valid text beyond ASCII is written as it is, not escaped.
std::string RunRecord::text(int indent) const {
  return to_json().dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

// Goes through the text so that the caller gets what a reader of the file would: numbers that are
// not finite have become null, and the keys are sorted, since plain json does not keep their
// order.
nlohmann::json RunRecord::as_saved() const { return nlohmann::json::parse(text()); }

// Writes the whole record each time, with the status as it stands. It can raise IOException, which
// RunBookkeeping swallows only while it is already ending a failed run.
void RunRecord::save() const { replace_file(path_, text(2) + "\n"); }
