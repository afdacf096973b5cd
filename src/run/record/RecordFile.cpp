/*
 * Gathers what a run has done and turns it into the run record. Inputs, file names, point
 * estimates and replications are added as the run goes on; record() builds a complete RunRecord
 * from that state whenever asked, and save() writes it over the file at the path. For each year
 * the counts and the texts of the kept files grow together, so the digests in the record describe
 * exactly the replications it counts. A resumed run calls continue_from before it adds
 * replications, so that its totals go on from the earlier ones.
 */
#include "run/record/RecordFile.h"

#include <ctime>
#include <utility>

#include "data/DetailFiles.h"
#include "data/InputError.h"
#include "data/RegressorNames.h"
#include "data/SurveyTable.h"
#include "estimation/CovariateGroups.h"
#include "foundation/AtomicFile.h"
#include "run/record/ComparisonRecord.h"
#include "run/record/DesignRecord.h"
#include "run/settings/ProgramVersion.h"

namespace {

// Every outcome the record counts, in the order it lists them; any other code is listed after
// these when it occurs.
constexpr RetVal kListedOutcomes[] = {StrongConvergence, WeakConvergence, NoImprovement,
                                      MaxIterations};

// How a fit that did not converge strongly is described in a flag.
std::string outcome_phrase(RetVal outcome) {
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

// Adds one flag for each logit that did not converge strongly, numbered from 1, one for singular
// wage regressions however many there were, and the side's extrapolation texts as they stand.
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

RecordSide side_record(const SideDiagnostics& side) {
  return RecordSide{side.rows, side.selected_rows, side.K, side.M};
}

std::vector<RecordFit> fits_record(const SideDiagnostics& side) {
  std::vector<RecordFit> list;
  for (std::size_t j = 0; j < side.fits.size(); ++j) {
    const LogitFit& fit = side.fits[j];
    RecordFit entry;
    entry.threshold = static_cast<int>(j) + 1;
    entry.iterations = fit.iterations;
    entry.outcome = outcome_name(fit.outcome);
    entry.log_likelihood = fit.log_likelihood;
    // The counts below each threshold may be fewer than the fits; an entry without one is left
    // unset instead of reading past the end.
    if (j < side.sample.rows_below.size()) entry.rows_below = side.sample.rows_below[j];
    list.push_back(std::move(entry));
  }
  return list;
}

// The observed counts and means of a side's table (SampleSummary).
RecordSample sample_record(const SideDiagnostics& side) {
  const SampleSummary& s = side.sample;
  RecordSample r;
  r.rows = side.rows;
  r.selected_rows = side.selected_rows;
  r.weighted_rows = s.weighted_rows;
  r.weighted_selected_rows = s.weighted_selected_rows;
  r.selected_without_wage = s.selected_without_wage;
  r.mean_earnings = s.mean_earnings;
  r.participation_rate = s.participation_rate;
  r.mean_hours = s.mean_hours;
  return r;
}

// The outcome a record names, as outcome_name() writes it.
RetVal outcome_named(const std::string& name, const std::string& where) {
  // The reverse of outcome_name(), found by trying each code: "limit" gives MaxIterations. A new
  // code has to be added both there and in this list, or a resumed run refuses a record that names
  // it.
  for (RetVal code : {StrongConvergence, InProgress, WeakConvergence, MaxIterations, NoImprovement,
                      FunctionFailed, NotRun}) {
    if (name == outcome_name(code)) return code;
  }
  throw InputError(where + ": unknown outcome \"" + name + "\"");
}

// A count the continued run needs from the record it continues.
template <typename T>
T needed(const std::optional<T>& value, const std::string& where, const char* what) {
  // A missing count stops the resume. Taken as zero, it would leave the earlier replications out
  // of the totals without a sign.
  if (!value) throw InputError(where + ": no count of " + what);
  return *value;
}

}  // namespace

int recorded_replications(const RunRecord& record, int year) {
  const RecordYear* entry = year_of(record, year);
  // A year the record does not list and a year without a count both give 0.
  return entry == nullptr ? 0 : entry->replications.value_or(0);
}

std::vector<double> coefficient_row(int year, const Replication& r) {
  // The year comes first, then the year side's coefficients, then the base side's: 78 on each side
  // make a row of 157 values.
  std::vector<double> row = {static_cast<double>(year)};
  row.insert(row.end(), r.year.coefficients.begin(), r.year.coefficients.end());
  row.insert(row.end(), r.base.coefficients.begin(), r.base.coefficients.end());
  return row;
}

std::vector<double> detail_file_row(int year, int replication, const std::vector<double>& detail) {
  // Replication 0 stands for the point estimate; the bootstrap replications count from 1.
  std::vector<double> row = {static_cast<double>(year), static_cast<double>(replication)};
  row.insert(row.end(), detail.begin(), detail.end());
  return row;
}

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

std::string utc_timestamp() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  // The text takes 20 characters and its terminating zero, so the buffer has room to spare.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// The start time is taken here, so the object should be made when the run begins; continue_from
// puts the earlier run's start in its place.
RecordFile::RecordFile(std::string path, const RunSettings& settings,
                       std::vector<std::string> command_line, GroupLayout layout)
    : path_(std::move(path)),
      settings_(settings),
      command_line_(std::move(command_line)),
      layout_(layout),
      started_(utc_timestamp()) {}

void RecordFile::add_input(const InputTable& table) {
  for (const InputTable& known : inputs_) {
    // A table used for several years or sides is listed once, by its path; the first entry stays.
    if (known.path == table.path) return;
  }
  inputs_.push_back(table);
}

void RecordFile::set_results_file(const std::string& name) { results_file_ = name; }

void RecordFile::set_bootstrap_file(int year, const std::string& name) {
  bootstrap_files_[year] = name;
}

void RecordFile::set_coefficient_file(int year, const std::string& name) {
  coefficient_files_[year] = name;
}

void RecordFile::set_point_estimate(int year, const Replication& point) {
  // A second call for the same year replaces the point estimate instead of adding to it.
  YearEntry& entry = years_[year];
  entry.has_point = true;
  entry.point = point;
  // The year's detail file is written with the point estimate, before the record counts it.
  if (settings_.detail) {
    detail_files_[year] = survey::detail_file_name(settings_.gender, year);
    // The text must hold a single row, because sha256_after() puts it before the replications.
    // Clearing it also drops the row continue_from took from the earlier run.
    entry.detail_point.clear();
    entry.detail_point.add(detail_file_row(year, 0, point.detail));
  }
}

void RecordFile::add_bootstrap_replication(int year, const Replication& replication) {
  BootstrapCounts& counts = years_[year].bootstrap;
  // Counted before the detail row is made below, so the first replication gets number 1 and leaves
  // 0 to the point estimate.
  ++counts.replications;
  for (const SideDiagnostics* side : {&replication.year, &replication.base}) {
    // Outcomes are counted per logit, not per replication: two sides with 4 logits each add 8.
    for (const LogitFit& fit : side->fits) ++counts.outcomes[fit.outcome];
    counts.singular_starts += side->singular_starts;
    counts.singular += side->singular;
  }
  // A replication counts once here, however many of its fits are at fault, so the flag "3 of 60
  // replications" compares like with like.
  if (replication.flagged()) ++counts.flagged_replications;
  if (!replication.estimates_finite()) ++counts.nonfinite_replications;
  // The digests depend on the order of the rows, so replications must be added in the order in
  // which they stand in the files.
  counts.file.add(replication.row);
  counts.coefficients.add(coefficient_row(year, replication));
  if (settings_.detail) {
    counts.detail.add(detail_file_row(year, counts.replications, replication.detail));
  }
}

std::vector<std::string> RecordFile::flags(int year) const {
  std::vector<std::string> flags;
  const auto found = years_.find(year);
  // A year nothing was recorded for has no flags, which is not the same as a year that ran well.
  if (found == years_.end()) return flags;
  const YearEntry& entry = found->second;
  if (entry.has_point) {
    add_side_flags(entry.point.year, "year", flags);
    add_side_flags(entry.point.base, "base", flags);
    // The text names the estimates that are not finite and is empty when there are none.
    const std::string nonfinite = nonfinite_estimates(entry.point.row);
    if (!nonfinite.empty()) flags.push_back("point estimate not finite (" + nonfinite + ")");
  }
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

// Must come before the first new replication, because the year's counts are built anew from the
// rows on file. It throws InputError when the earlier record lacks a total those rows need.
void RecordFile::continue_from(const RunRecord& previous, const std::vector<KeptRows>& kept) {
  // The record keeps the first start, while each resume adds one more time to the list.
  if (!previous.started.empty()) started_ = previous.started;
  resumed_at_ = previous.resumed_at;
  resumed_at_.push_back(utc_timestamp());

  for (std::size_t k = 0; k < kept.size(); ++k) {
    const KeptRows& rows = kept[k];
    // The kept rows are in order of year from the first one: with a start year of 1991, kept[2]
    // belongs to 1993.
    const int year = settings_.start_year + static_cast<int>(k);
    YearEntry& entry = years_[year];
    if (settings_.detail && rows.detail_has_point && !rows.detail.empty()) {
      // The earlier run's point estimate stays the first row of the detail file until this run's
      // (the same row) replaces it.
      entry.detail_point.clear();
      entry.detail_point.add(rows.detail.front());
    }
    // Without bootstrap rows the year starts from zero, and the totals in the earlier record are
    // left aside.
    if (rows.bootstrap.empty()) continue;
    const std::string where = path_ + ": year " + std::to_string(year) + ", bootstrap";
    const RecordYear* recorded = year_of(previous, year);
    if (recorded == nullptr || !recorded->has_bootstrap) {
      throw InputError(where + ": no counts of the replications on file");
    }
    BootstrapCounts& counts = entry.bootstrap;
    counts = BootstrapCounts();
    // The number of replications comes from the rows on file, while the totals further down come
    // from the record, since the rows do not carry the outcomes of their fits.
    counts.replications = static_cast<int>(rows.bootstrap.size());
    for (const ResultRow& row : rows.bootstrap) counts.file.add(row);
    for (const std::vector<double>& row : rows.coefficients) counts.coefficients.add(row);
    // The point estimate's row is skipped, as it is held in detail_point: 61 rows with a point
    // estimate give 60 replications.
    for (std::size_t r = rows.detail_has_point ? 1 : 0; r < rows.detail.size(); ++r) {
      counts.detail.add(rows.detail[r]);
    }
    for (const auto& [name, n] : recorded->outcomes) {
      // Outcomes recorded as zero are passed over; year_record lists the usual ones with 0 again.
      // The name is looked up only for counts above zero.
      if (n > 0) counts.outcomes[outcome_named(name, where + " outcomes")] = static_cast<long>(n);
    }
    counts.singular_starts = static_cast<long>(
        needed(recorded->singular_starts, where, "the logits with a singular starting matrix"));
    counts.singular =
        static_cast<long>(needed(recorded->singular, where, "the singular regressions"));
    counts.flagged_replications =
        needed(recorded->flagged_replications, where, "the flagged replications");
    counts.nonfinite_replications =
        needed(recorded->nonfinite_replications, where, "the replications not finite");
    bootstrap_files_[year] = survey::bootstrap_file_name(settings_.gender, year);
  }
}

// Sets the status and the end time in memory; the file changes at the next save().
void RecordFile::finish(bool ok) {
  finished_ = utc_timestamp();
  status_ = ok ? "finished" : "failed";
}

void RecordFile::mark_interrupted() {
  finished_ = utc_timestamp();
  status_ = "interrupted";
}

// The pointer leads into this object's own entry and is null until the year has a point estimate.
// A later set_point_estimate for the year changes what it points to.
const Replication* RecordFile::point_estimate(int year) const {
  const auto found = years_.find(year);
  return found != years_.end() && found->second.has_point ? &found->second.point : nullptr;
}

RecordYear RecordFile::year_record(int year, const YearEntry& entry) const {
  RecordYear y;
  // The flags are worked out from the counts on each call, so `flagged` and the list cannot
  // disagree.
  y.flags = flags(year);
  y.flagged = !y.flags.empty();
  if (entry.has_point) {
    const Replication& p = entry.point;
    y.has_point = true;
    y.side_year = side_record(p.year);
    y.side_base = side_record(p.base);
    y.fits_year = fits_record(p.year);
    y.fits_base = fits_record(p.base);
    y.point_singular_starts = p.year.singular_starts + p.base.singular_starts;
    y.point_singular = p.year.singular + p.base.singular;
    // One known side is enough to write both samples, so the record holds either the pair or
    // neither.
    if (p.year.sample.known || p.base.sample.known) {
      y.sample_year = sample_record(p.year);
      y.sample_base = sample_record(p.base);
    }
    // The second step of both sides, with the names of the design row's entries. The design row
    // is 2 kx long with kx = M + 35 of the all-rows sample; the two sides share it.
    if (!p.year.coefficients.empty()) {
      // The way back from the coefficients to M: a row of 78 gives kx = 39, and 39 - 35 = 4.
      y.regressors = design_row_names(static_cast<int>(p.year.coefficients.size() / 2) - 35);
      y.coefficients_year = p.year.coefficients;
      y.coefficients_base = p.base.coefficients;
    }
  }
  const BootstrapCounts& counts = entry.bootstrap;
  // The detail file holds the point estimate's row, then the counted replications' rows.
  if (settings_.detail && entry.detail_point.rows() > 0) {
    y.detail_sha256 = counts.detail.sha256_after(entry.detail_point);
  }
  if (settings_.bootstrap) {
    y.has_bootstrap = true;
    y.replications = counts.replications;
    // The usual outcomes are listed even at 0, in a fixed order, so that records of different runs
    // can be compared line by line.
    for (RetVal code : kListedOutcomes) {
      const auto n = counts.outcomes.find(code);
      y.outcomes.emplace_back(outcome_name(code), n == counts.outcomes.end() ? 0 : n->second);
    }
    // Other outcomes, such as a failed function evaluation, follow here when they occurred. They
    // are matched by name, so none is listed twice.
    for (const auto& [code, n] : counts.outcomes) {
      bool listed = false;
      for (const auto& [name, count] : y.outcomes) listed = listed || name == outcome_name(code);
      if (!listed) y.outcomes.emplace_back(outcome_name(code), n);
    }
    y.singular_starts = counts.singular_starts;
    y.singular = counts.singular;
    y.flagged_replications = counts.flagged_replications;
    y.nonfinite_replications = counts.nonfinite_replications;
    // The files that hold exactly the counted replications; a resumed run keeps only those.
    if (counts.replications > 0) {
      y.bootstrap_sha256 = counts.file.sha256();
      y.coefficients_sha256 = counts.coefficients.sha256();
    }
  }
  return y;
}

// Builds the whole record from the current state and changes nothing that callers can see, so it
// can be called in the middle of a run; the status is then the one set last.
RunRecord RecordFile::record() const {
  const RunSettings& s = settings_;
  RunRecord r;
  r.path = path_;
  r.format = kRunRecordFormat;
  r.format_version = kRunRecordVersion;
  r.program_name = "earndecomp";
  r.program_version = program_version();
  r.command_line = command_line_;

  r.data_directory = s.directory;
  r.gender = s.gender;
  r.start_year = s.start_year;
  r.end_year = s.end_year;
  // A gap run has no base year: each year's base side is the other gender's table of that year.
  if (!s.gap) r.base_year = s.base_year;
  r.bootstrap = s.bootstrap;
  r.iterations = s.iterations;
  r.seed = s.seed;
  r.weights_column_recorded = true;
  r.weights_column = s.weights_column;
  r.wage_weights = s.wage_weights;
  // Named only when used (-integrate 1, -basecentring 1, -order 2, -detail 1): a record without
  // them describes a run with drawn PIT values, the forward chain and no detail files.
  if (s.integrate_pit) r.integrate = 1;
  r.base_centring = s.base_centring;
  // Taken from the layout and not from the option, which may be 0 for "the whole world";
  // claim_output_folder resolves that before it builds the layout.
  r.group_size = layout_.group_size;
  r.output_directory = s.output_directory.empty() ? "." : s.output_directory;
  if (s.order != 1) r.order = s.order;
  r.detail = s.detail;
  if (s.split != 1) {
    r.split = s.split;
    r.split_description =
        "r2, r3 and r4 moved by the bias that the hours logits' estimation noise puts into "
        "r1 - r2, r1 - r3 and r1 - r4 (perturbed logits, estimation/SplitCorrection.h); r1 and "
        "r5 as in split 1";
  }

  r.survey_weights =
      s.weights_column ? "column " + std::to_string(*s.weights_column) : std::string("none");
  r.bootstrap_weights = s.bootstrap ? "exponential (-ln u), Bayesian bootstrap" : "none";
  r.wage_regression = s.wage_weights ? "weighted least squares with the row weights"
                                     : "unweighted (-wageweights 0)";
  record_design(s, r);
  if (s.integrate_pit) {
    r.pit_mode = "integrated";
    r.pit_description =
        "each hours category is its exact expectation over the row's PIT interval; no draws";
  }
  if (s.gap) record_comparison(s, r);
  r.units = "mean modelled annual earnings: hundreds of hours a year times the hourly wage";
  r.world_size = layout_.world_size;
  r.layout_group_size = layout_.group_size;
  r.groups = layout_.groups;

  for (const InputTable& t : inputs_) {
    // The gender is given per table in a gap run only, where the tables of both genders are
    // inputs; otherwise the run's own gender covers them all.
    r.inputs.push_back(RecordInput{t.year, t.path, static_cast<long long>(t.bytes), t.sha256,
                                   t.rows, t.columns,
                                   s.gap ? std::optional<int>(t.gender) : std::nullopt});
  }
  r.import_json = import_;

  r.results = results_file_;
  r.bootstrap_files = bootstrap_files_;
  r.coefficient_files = coefficient_files_;
  r.detail_files = detail_files_;
  if (s.detail) {
    r.detail_columns =
        "year, replication (0 the point estimate, then the bootstrap replications 1, 2, ...), "
        "the wage-structure contribution of each group, then the composition contribution of "
        "each";
    r.detail_order = s.order == 2 ? "reverse: wage structure L2 - L3, composition L1 - L2"
                                  : "forward: wage structure r3 - r4, composition r4 - r5";
    r.detail_normalised =
        "column3_group and region: deviations from the group's mean effect, the constant "
        "adjusted; the centred education dummies need no normalisation";
    // The design row's layout follows from M, the same in every year; the groups are named once
    // a year's point estimate gives it.
    for (const auto& [year, entry] : years_) {
      // Years still without a point estimate are passed over, and the first usable one is enough.
      // Until there is one, the record has neither the groups nor the row length.
      if (!entry.has_point || entry.point.year.M < 1) continue;
      // With M = 4, kx is 39 and the design row has 78 entries.
      const int kx = entry.point.year.M + 35;
      for (const CovariateGroup& g : covariate_groups(kx, 2 * kx)) {
        r.detail_groups.push_back({g.name, g.entries});
      }
      r.design_row_length = 2 * kx;
      break;
    }
  }

  r.started = started_;
  r.finished = finished_;
  r.status = status_;
  // Each call goes through all the years again. The digests of the bootstrap and coefficient files
  // are hashed afresh only when rows were added, while the detail file's is computed every time.
  for (const auto& [year, entry] : years_) r.years[year] = year_record(year, entry);
  r.resumed_at = resumed_at_;
  return r;
}

std::string RecordFile::text(int indent) const { return record_text(record(), indent); }

// The record is written whole each time, with a line end after the last brace, so what is on file
// does not depend on earlier saves.
void RecordFile::save() const { replace_file(path_, text(2) + "\n"); }
