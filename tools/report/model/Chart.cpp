/*
 * Small numeric rules for charts: points or lines, what fits an axis, how many bins.
 */
#include "report/model/Chart.h"

#include <algorithm>
#include <cmath>

bool draws_points(std::size_t years) { return years < kLinesFromYears; }

bool outside_interval(double estimate, double low, double high) {
  // A NaN at either end, as for a missing interval, makes this false.
  return plottable(estimate) && plottable(low) && plottable(high) &&
         (estimate < low || estimate > high);
}

bool plottable(double value) { return std::isfinite(value) && std::fabs(value) <= 1e300; }

std::size_t histogram_bins(std::size_t n) {
  // For 50 replications the root 7.07 becomes 8 bins; 10 give 4, raised to 5.
  const auto root = static_cast<std::size_t>(std::ceil(std::sqrt(static_cast<double>(n))));
  return std::clamp<std::size_t>(root, 5, 30);
}
