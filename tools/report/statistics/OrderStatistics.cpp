/*
 * Pairs the forward and reverse runs of one study by year, decomposes the levels of each under its
 * own chain order, and summarises every component three ways: forward, reverse and their mean.
 * Points and draws are looked up separately, so a year may have either or both. Draws are matched
 * by position, which makes sense only when both runs used the same weights in the same sequence.
 */
#include "report/statistics/OrderStatistics.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Slot c of every four-element array below is this component in both orders, because decompose
// files its results by component and not by position in the chain.
constexpr std::array<int, 4> kComponents{kParticipation, kHours, kWageStructure, kComposition};

bool finite(const Levels& levels) {
  return std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); });
}

}  // namespace

std::vector<OrderYear> compare_orders(const OrderRun& forward, const OrderRun& reverse,
                                      IntervalKind interval, std::optional<int> base_year,
                                      std::optional<ReplicateFormula> replicate) {
  // Replicate weights: each quantity's standard error by the survey's formula, as the components'.
  const auto summarise = [&](const std::vector<double>& draws, std::optional<double> point) {
    return replicate ? summarise_replicates(draws, point, *replicate)
                     : summarise_draws(draws, point, interval);
  };
  // The maps point into the caller's runs and copy no levels; if a year occurs twice in a run, the
  // later entry wins.
  std::map<int, const Levels*> f_point, r_point;
  std::map<int, const BootstrapYear*> f_draws, r_draws;
  for (const YearLevels& y : forward.results) f_point[y.year] = &y.levels;
  for (const YearLevels& y : reverse.results) r_point[y.year] = &y.levels;
  for (const BootstrapYear& y : forward.bootstrap) f_draws[y.year] = &y;
  for (const BootstrapYear& y : reverse.bootstrap) r_draws[y.year] = &y;

  std::vector<int> years;
  for (const auto& [year, levels] : f_point) {
    if (r_point.count(year)) years.push_back(year);
  }
  for (const auto& [year, draws] : f_draws) {
    if (r_draws.count(year) && !f_point.count(year)) years.push_back(year);
  }
  // Years known only from draws were appended after those with points, so the list must be sorted
  // again for the output to run in ascending order.
  std::sort(years.begin(), years.end());

  std::vector<OrderYear> out;
  for (int year : years) {
    OrderYear o;
    o.year = year;
    o.is_base_year = base_year && *base_year == year;
    std::optional<Quantities> qf, qr;
    // Both are set or neither is, which is why testing qf alone is enough before qr is read
    // further down.
    if (f_point.count(year) && r_point.count(year)) {
      qf = decompose(*f_point[year], ChainOrder::kForward);
      qr = decompose(*r_point[year], ChainOrder::kReverse);
    }
    std::array<std::vector<double>, 4> df, dr, da;
    if (f_draws.count(year) && r_draws.count(year)) {
      const std::vector<Levels>& a = f_draws[year]->replications;
      const std::vector<Levels>& b = r_draws[year]->replications;
      // Stops at the shorter run, so unmatched replications at the end of the longer one are
      // ignored. A bad level on either side drops the pair from all three columns and keeps them
      // the same length.
      for (std::size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
        if (!finite(a[k]) || !finite(b[k])) continue;
        const Quantities x = decompose(a[k], ChainOrder::kForward);
        const Quantities y = decompose(b[k], ChainOrder::kReverse);
        for (std::size_t c = 0; c < 4; ++c) {
          df[c].push_back(x[kComponents[c]]);
          dr[c].push_back(y[kComponents[c]]);
          // Averaged within the replication, so the spread of the mean reflects how the two orders
          // move together: 4 forward and 6 reverse give one draw of 5.
          da[c].push_back((x[kComponents[c]] + y[kComponents[c]]) / 2);
        }
      }
      o.has_bootstrap = true;
    }
    for (std::size_t c = 0; c < 4; ++c) {
      if (o.is_base_year) {
        o.forward[c] = o.reverse[c] = o.average[c] = point_only(0.0);
        continue;
      }
      std::optional<double> pf, pr, pa;
      if (qf) {
        pf = (*qf)[kComponents[c]];
        pr = (*qr)[kComponents[c]];
        pa = (*pf + *pr) / 2;
      }
      if (o.has_bootstrap) {
        o.forward[c] = summarise(df[c], pf);
        o.reverse[c] = summarise(dr[c], pr);
        o.average[c] = summarise(da[c], pa);
        const bool replicate_weights = replicate.has_value();
        o.forward_withheld[c] = withhold_below_minimums(o.forward[c], replicate_weights);
        o.reverse_withheld[c] = withhold_below_minimums(o.reverse[c], replicate_weights);
        o.average_withheld[c] = withhold_below_minimums(o.average[c], replicate_weights);
      } else {
        // A year without paired draws can only have come from the point maps, so all three
        // optionals hold a value here.
        o.forward[c] = point_only(*pf);
        o.reverse[c] = point_only(*pr);
        o.average[c] = point_only(*pa);
      }
    }
    out.push_back(o);
  }
  return out;
}
