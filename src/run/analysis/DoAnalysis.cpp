#include "run/analysis/DoAnalysis.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include "data/Data.h"
#include "data/SurveyTable.h"
#include "estimation/BaseCentring.h"
#include "estimation/DetailedDecomposition.h"
#include "estimation/Estimation.h"
#include "estimation/Extrapolation.h"
#include "estimation/IntegratedCategories.h"
#include "estimation/ReverseChain.h"
#include "estimation/SplitCorrection.h"
#include "foundation/StopSignals.h"
#include "run/analysis/DesignWeights.h"
#include "run/analysis/SampleSummary.h"
#include "run/analysis/StandardOutput.h"
#include "run/settings/Comparison.h"

namespace {
constexpr int kDegree = 1;

struct SideInput {
  std::vector<double> weights;
  std::vector<bool> all;
  std::vector<bool> selected;
};

// The rows' weights (run/analysis/DesignWeights.h) and the masks. With draws every process
// draws for every row (not only its block), so all engines stay identical; -ln u with u uniform
// gives the exponential weights of the Bayesian bootstrap (Rubin 1981). With survey weights
// (weights_column) a row's raw weight is its survey weight times its draw: the bootstrap then
// resamples the weighted population, and the draws are the same with or without survey weights.
SideInput prepare_side(const Matrix& table, const RunSettings& s, WeightsOf which,
                       std::mt19937& engine) {
  const int n = table.rows();
  // A survey design's weights (clusters, strata, replicate weights) come from DesignWeights.h.
  if (s.design.resamples_design() || (which.replicate && s.design.replicate_weights)) {
    SideInput side{replication_weights(table, s, which, engine), std::vector<bool>(n),
                   std::vector<bool>(n)};
    for (int i = 0; i < n; ++i) {
      side.all[i] = true;
      side.selected[i] = survey::is_selected(table.row(i));
    }
    return side;
  }
  const bool draw_weights = which.replicate;
  const std::optional<int> weights_column = s.weights_column;
  SideInput side{std::vector<double>(n), std::vector<bool>(n), std::vector<bool>(n)};
  // Kept only with survey weights, for the rare table whose products overflow (below).
  std::optional<std::mt19937> engine_before;
  if (weights_column && draw_weights) engine_before = engine;
  std::uniform_real_distribution<double> uniform;
  bool overflowed = false;
  for (int i = 0; i < n; ++i) {
    const double draw = draw_weights ? -std::log(uniform(engine)) : 1.0;
    side.weights[i] = weights_column ? table(i, *weights_column) * draw : draw;
    if (weights_column && std::isinf(side.weights[i]) && std::isfinite(draw)) overflowed = true;
    side.all[i] = true;
    side.selected[i] = survey::is_selected(table.row(i));
  }
  // A survey weight near the top of the double range times a draw above 1 can overflow. The
  // survey weights are then taken relative to the table's largest: the sample normalises the
  // weights by their mean, so a common factor leaves them as they are in exact arithmetic. The
  // draws are made again from the engine as it was, the same draws.
  if (overflowed) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, table(i, *weights_column));
    std::uniform_real_distribution<double> again;
    for (int i = 0; i < n; ++i) {
      const double draw = engine_before ? -std::log(again(*engine_before)) : 1.0;
      side.weights[i] = (table(i, *weights_column) / largest) * draw;
    }
  }
  return side;
}

// The wage-structure contributions, then the composition contributions.
std::vector<double> joined(const DetailedSplit& split) {
  std::vector<double> row = split.wage_structure;
  row.insert(row.end(), split.composition.begin(), split.composition.end());
  return row;
}

// The five levels (r1 to r5, or with -order 2 the reverse chain's L1 to L5 in their place) and,
// with -detail 1, the covariate groups' contributions to the wage-structure and composition
// components.
struct Estimates {
  std::array<double, 5> levels{};
  std::vector<double> detail;
};

// From one drawn PIT value per row: c1 = the year's hours categories under its own logits, c2
// under the base year's (with -basecentring 1, on the year's rows re-centred at the base year's
// shares), c3 = the base year's under its own (and c2' of the reverse chain, the base year's
// under the year's; the command line refuses base centring with the reverse order). Collective.
Estimates drawn_estimates(Estimation& side, Estimation& base, const Vector& b_year,
                          const Vector& b_base, const RunSettings& s, ProcessGroup group) {
  const std::vector<int> c1 = side.get_c(side.coefficient_set, side.K);
  const std::vector<int> c3 = base.get_c(base.coefficient_set, base.K);
  Estimates e;
  if (s.order == 2) {
    const ReverseChain chain = reverse_chain(side, base, b_year, b_base, c1, c3, kDegree);
    e.levels = chain.levels;
    if (s.detail) {
      e.detail =
          joined(reverse_detail(side, base, b_year, b_base, c1, chain.base_under_year_hours));
    }
    return e;
  }
  const std::vector<int> c2 = s.base_centring ? base_centred_categories(side, base, group)
                                              : side.get_c(base.coefficient_set, base.K);
  const int d_year = side.design_length;
  e.levels = {side.third_step(b_year, c1, c1, d_year, kDegree),
              side.third_step(b_year, c2, c1, d_year, kDegree),
              side.third_step(b_year, c2, c2, d_year, kDegree),
              side.third_step(b_base, c2, c2, d_year, kDegree),
              base.third_step(b_base, c3, c3, base.design_length, kDegree)};
  if (s.detail) e.detail = joined(forward_detail(side, base, b_year, b_base, c2, c3));
  return e;
}

// With every category term as its exact expectation over the row's PIT interval
// (IntegratedCategories.h), in the same order of third steps; with -basecentring 1 the base year's
// logits see the year's rows re-centred at the base year's shares; the detailed decomposition
// then splits the components with the same expected categories. Collective.
Estimates integrated_estimates(Estimation& side, Estimation& base, const Vector& b_year,
                               const Vector& b_base, const RunSettings& s, ProcessGroup group) {
  Estimates e;
  if (s.order == 2) {
    const IntegratedReverseChain chain = integrated_reverse_chain(side, base, b_year, b_base);
    e.levels = chain.levels;
    if (s.detail) {
      e.detail = joined(
          reverse_detail(side, base, b_year, b_base, chain.year_own, chain.base_under_year_hours));
    }
    return e;
  }
  std::optional<Matrix> centred;
  if (s.base_centring) centred = base_centred_z(side, base, group);
  const ExpectedCategories year =
      expected_categories(side, &base.coefficient_set, base.K, centred ? &*centred : nullptr);
  const ExpectedCategories own = expected_categories(base, nullptr, 0);
  const int d_year = side.design_length;
  e.levels = {integrated_third_step(side, b_year, year.own, d_year),
              integrated_third_step(side, b_year, year.gated, d_year),
              integrated_third_step(side, b_year, year.other, d_year),
              integrated_third_step(side, b_base, year.other, d_year),
              integrated_third_step(base, b_base, own.own, base.design_length)};
  if (s.detail) e.detail = joined(forward_detail(side, base, b_year, b_base, year.other, own.own));
  return e;
}

// -split 2: r2, r3 and r4 moved by the bias that the threshold logits' estimation noise puts
// into r1 - r2, r1 - r3 and r1 - r4 (estimation/SplitCorrection.h), measured with integrated
// categories in either mode of the third step; r1 and r5 stay as they are. Collective.
void correct_split(Estimation& side, Estimation& base, const Vector& b_year, const Vector& b_base,
                   const RunSettings& s, ProcessGroup group, std::array<double, 5>& levels) {
  std::optional<Matrix> centred;
  if (s.base_centring) centred = base_centred_z(side, base, group);
  const SplitCorrection c =
      split_correction(side, base, b_year, b_base, kSplitDrawPairs, centred ? &*centred : nullptr);
  for (int k = 0; k < 3; ++k) levels[k + 1] = levels[k + 1] + c.bias(k);
}

SideDiagnostics side_diagnostics(const Matrix& table, const Data& selected,
                                 const Estimation& side) {
  SideDiagnostics d;
  d.rows = table.rows();
  d.selected_rows = selected.selected_total;
  d.K = side.K;
  d.M = selected.category_count;
  d.fits = side.threshold_fits;
  return d;
}
}  // namespace

Replication run_replication(const Matrix& year_table, const Matrix& base_table,
                            const RunSettings& s, int year, bool draw_weights, std::mt19937& engine,
                            ProcessGroup group, std::ostream* line_out, FitEvents& events,
                            int replication) {
  const WeightsOf which{draw_weights, replication};
  const SideInput year_in = prepare_side(year_table, s, which, engine);
  const SideInput base_in = prepare_side(base_table, s, which, engine);

  const Data base_selected(base_table, base_table.rows(), s.start_year, base_in.selected, group,
                           base_in.weights);
  const Data base_all(base_table, base_table.rows(), s.start_year, base_in.all, group,
                      base_in.weights);
  const Data year_selected(year_table, year_table.rows(), s.start_year, year_in.selected, group,
                           year_in.weights);
  if (group.rank == 0 && line_out != nullptr) *line_out << year << "\t" << std::flush;
  const Data year_all(year_table, year_table.rows(), s.start_year, year_in.all, group,
                      year_in.weights);

  Estimation base(base_all, base_selected, s.start_year, s.end_year, base_table.rows(),
                  draw_weights, s.base_year, group);
  Estimation side(year_all, year_selected, s.start_year, s.end_year, year_table.rows(),
                  draw_weights, s.base_year, group);
  base.events = &events;
  side.events = &events;
  base.wage_weights = s.wage_weights;
  side.wage_weights = s.wage_weights;
  base.integrate_pit = s.integrate_pit;
  side.integrate_pit = s.integrate_pit;

  // The events are attributed to a side by the counts before and after its own steps.
  base.first_step();
  const int base_singular_starts = events.singular_start_count();
  side.first_step();
  const int year_singular_starts = events.singular_start_count() - base_singular_starts;
  int n_year = 0;
  int n_base = 0;
  // The design rows are formed where they are used; their copies (make_x1) are not needed.
  side.set_x1(kDegree, &n_year);
  base.set_x1(kDegree, &n_base);
  side.set_x1_a(kDegree);
  base.set_x1_a(kDegree);
  const int singular_before = events.singular_count();
  const Vector b_year = side.get_beta_2(n_year);
  const int year_singular = events.singular_count() - singular_before;
  const Vector b_base = base.get_beta_2(n_base);
  const int base_singular = events.singular_count() - singular_before - year_singular;
  // The hours categories exchange nothing and the regressions do not read them, so forming
  // them after the regressions changes neither a bit nor a message.
  Estimates estimates = s.integrate_pit ? integrated_estimates(side, base, b_year, b_base, s, group)
                                        : drawn_estimates(side, base, b_year, b_base, s, group);
  // The counterfactuals as the chain formed them, for the extrapolation check to form again.
  const std::array<double, 3> chain_counterfactuals = {estimates.levels[1], estimates.levels[2],
                                                       estimates.levels[3]};
  if (s.split == 2) correct_split(side, base, b_year, b_base, s, group, estimates.levels);
  const auto [r1, r2, r3, r4, r5] = estimates.levels;

  if (group.rank == 0 && line_out != nullptr) {
    *line_out << r1 << "\t" << r2 << "\t" << r3 << "\t" << r4 << "\t" << r5 << "\n" << std::flush;
  }
  Replication result;
  result.row = {static_cast<double>(year), r1, r2, r3, r4, r5};
  result.year = side_diagnostics(year_table, year_selected, side);
  result.year.singular_starts = year_singular_starts;
  // Re-centred at the base year's shares, the counterfactuals no longer carry the shift the check
  // looks for; the reverse chain applies the base year's hours model to no year row. The check
  // comes after every estimate and exchanges only among its own messages, so the estimates, the
  // draws and the messages before it are those of a run without it.
  if (!draw_weights && !s.base_centring && s.order == 1) {
    const Extrapolation e = check_extrapolation(
        side, base, {chain_counterfactuals, &b_year, &b_base, s.integrate_pit}, group);
    if (e.flagged) result.year.extrapolation.push_back(sides_worded(s, extrapolation_reason(e)));
    result.year.extrapolation_check = sides_worded(s, extrapolation_summary(e));
  }
  result.year.singular = year_singular;
  result.base = side_diagnostics(base_table, base_selected, base);
  result.base.singular_starts = base_singular_starts;
  result.base.singular = base_singular;
  result.year.coefficients = b_year;
  result.base.coefficients = b_base;
  if (!draw_weights) {
    result.year.sample = summarise_sample(year_table, year_in.weights, year_in.selected, side.K);
    result.base.sample = summarise_sample(base_table, base_in.weights, base_in.selected, base.K);
  }
  result.detail = std::move(estimates.detail);
  return result;
}

YearAnalysis do_analysis(const Matrix& year_table, const Matrix& base_table,
                         const RunSettings& settings, int year, std::mt19937& engine,
                         ProcessGroup group, std::ostream& out, std::ostream& diagnostics,
                         const ReplicationObserver& observer) {
  YearAnalysis analysis;
  {
    // Without bootstrap this is the run's only replication, and its line and fall-back events go
    // to standard output; with bootstrap it only provides the point estimates, so its events go
    // to the diagnostics and standard output holds the bootstrap replications' lines alone.
    FitEvents events(settings.bootstrap ? diagnostics : out);
    analysis.point = run_replication(year_table, base_table, settings, year, false, engine, group,
                                     settings.bootstrap ? nullptr : &out, events);
    if (settings.extrapolation_check && group.rank == 0 &&
        !analysis.point.year.extrapolation_check.empty()) {
      diagnostics << "Extrapolation check: year " << year << ": "
                  << analysis.point.year.extrapolation_check << "\n"
                  << std::flush;
    }
    if (observer) observer(analysis.point, false);
  }
  if (!settings.bootstrap) return analysis;

  std::vector<Replication>& replications = analysis.bootstrap;
  while (static_cast<int>(replications.size()) < settings.iterations) {
    FitEvents events(out);
    replications.push_back(run_replication(year_table, base_table, settings, year, true, engine,
                                           group, &out, events,
                                           static_cast<int>(replications.size())));
    // The observer (the run's keeper) puts the replication on file and counts it in the record.
    if (observer) observer(replications.back(), true);
    // The replication is on file and counted before a failed line ends the run.
    if (group.rank == 0) check_standard_output(out);
  }
  return analysis;
}
