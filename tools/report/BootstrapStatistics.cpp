/*
 * Reduces the draws of one quantity to an estimate, a standard error and a percentile interval.
 * Too few values yield NaN rather than an error, and the NaN passes through to the summary.
 */
#include "BootstrapStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

double sample_mean(std::span<const double> values) {
  if (values.empty()) return kNaN;
  double sum = 0.0;
  for (double v : values) sum += v;
  return sum / static_cast<double>(values.size());
}

double sample_sd(std::span<const double> values) {
  if (values.size() < 2) return kNaN;
  const double mean = sample_mean(values);
  double squares = 0.0;
  for (double v : values) {
    const double d = v - mean;
    squares += d * d;
  }
  return std::sqrt(squares / static_cast<double>(values.size() - 1));
}

double quantile_type7(std::span<const double> sorted, double p) {
  if (sorted.empty()) return kNaN;
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const double floor_h = std::floor(h);
  const std::size_t lo = static_cast<std::size_t>(floor_h);
  // At p = 1 the lower rank is already the last value and has no upper neighbour. Otherwise, five
  // values at p = 0.975 give h = 3.9, nine tenths of the way from sorted[3] to sorted[4].
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - floor_h) * (sorted[lo + 1] - sorted[lo]);
}

Summary summarise_draws(std::span<const double> draws, std::optional<double> point) {
  std::vector<double> used;
  used.reserve(draws.size());
  for (double v : draws) {
    if (std::isfinite(v)) used.push_back(v);
  }
  Summary s;
  s.estimate = point ? *point : sample_mean(used);
  s.se = sample_sd(used);
  // Sorting a copy leaves the draws in their own order.
  std::vector<double> sorted = used;
  std::sort(sorted.begin(), sorted.end());
  s.ci_low = quantile_type7(sorted, 0.025);
  s.ci_high = quantile_type7(sorted, 0.975);
  s.replications = static_cast<int>(used.size());
  return s;
}

// The -1 marks the absence of draws, as distinct from 0, where none was finite.
Summary point_only(double estimate) { return {estimate, kNaN, kNaN, kNaN, -1}; }
