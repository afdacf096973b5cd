/*
 * Turns each year's per-group contributions and their draws into summaries, one per input year and
 * in the same order. A local closure chooses the route for a group: zero in the base year, the
 * point alone without draws, otherwise one column of the draws through the replicate formula or
 * the bootstrap summary. Each result then passes the minimum-replications rule, which blanks what
 * too few draws cannot support.
 */
#include "report/statistics/DetailStatistics.h"

#include <limits>

std::vector<DetailSummary> summarise_detail(const std::vector<DetailYear>& years,
                                            std::size_t groups, IntervalKind interval,
                                            std::optional<int> base_year,
                                            std::optional<ReplicateFormula> replicate) {
  std::vector<DetailSummary> out;
  for (const DetailYear& d : years) {
    DetailSummary s;
    s.year = d.year;
    s.is_base_year = base_year && *base_year == d.year;
    s.has_bootstrap = !d.draws_wage.empty();
    const auto summarise = [&](const std::vector<double>& point,
                               const std::vector<std::vector<double>>& draws, std::size_t g) {
      // Tested before the point and the draws, so the base year gets an exact zero even when it
      // has both.
      if (s.is_base_year) return point_only(0.0);
      std::optional<double> estimate;
      if (d.has_point) estimate = point[g];
      if (draws.empty()) {
        return point_only(estimate.value_or(std::numeric_limits<double>::quiet_NaN()));
      }
      std::vector<double> column;
      // Draws are stored a row per replication and a column per group; every row needs at least
      // `groups` entries, as the index is not checked.
      for (const std::vector<double>& row : draws) column.push_back(row[g]);
      // Replicate weights: the survey's formula, as for the components.
      return replicate ? summarise_replicates(column, estimate, *replicate)
                       : summarise_draws(column, estimate, interval);
    };
    for (std::size_t g = 0; g < groups; ++g) {
      s.wage_structure.push_back(summarise(d.point_wage, d.draws_wage, g));
      s.composition.push_back(summarise(d.point_composition, d.draws_composition, g));
      const bool replicate_weights = replicate.has_value();
      // Edits the summary just pushed, in place, and returns the reasons, so it must follow the
      // push; the notes stay aligned with the groups.
      s.wage_structure_withheld.push_back(
          withhold_below_minimums(s.wage_structure.back(), replicate_weights));
      s.composition_withheld.push_back(
          withhold_below_minimums(s.composition.back(), replicate_weights));
    }
    out.push_back(std::move(s));
  }
  return out;
}
