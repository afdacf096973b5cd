/*
 * One pass over the table accumulates weighted sums, which become means at the end; a mean whose
 * total weight is not positive stays NaN.
 */
#include "run/analysis/SampleSummary.h"

#include <cstddef>

#include "data/SurveyTable.h"

SampleSummary summarise_sample(const Matrix& table, const std::vector<double>& weights,
                               const std::vector<bool>& selected, int K) {
  SampleSummary s;
  s.known = true;
  s.rows_below.assign(static_cast<std::size_t>(K > 0 ? K : 0), 0);
  double known_weight = 0;
  double earnings = 0;
  double hours = 0;
  for (int i = 0; i < table.rows(); ++i) {
    const double* row = table.row(i);
    const double w = weights[static_cast<std::size_t>(i)];
    const double h = survey::hours(row);
    // The logit of hours < m takes every row of the table, hours from the same formula.
    for (int m = 1; m <= K; ++m) {
      // The counts are cumulative: with K = 3, hours of 1.5 add to m = 2 and m = 3, not to m = 1.
      if (h < m) ++s.rows_below[static_cast<std::size_t>(m - 1)];
    }
    s.weighted_rows += w;
    if (!selected[static_cast<std::size_t>(i)]) {
      // Not working means known earnings of zero, so the row's weight enters the denominator of
      // mean earnings and nothing enters the numerator.
      known_weight += w;
      continue;
    }
    s.weighted_selected_rows += w;
    hours += w * h;
    if (row[survey::kWageReported] > 0) {
      known_weight += w;
      earnings += w * (h * row[survey::kWage]);
    } else {
      ++s.selected_without_wage;
    }
  }
  if (known_weight > 0) s.mean_earnings = earnings / known_weight;
  if (s.weighted_rows > 0) s.participation_rate = s.weighted_selected_rows / s.weighted_rows;
  if (s.weighted_selected_rows > 0) s.mean_hours = hours / s.weighted_selected_rows;
  return s;
}
