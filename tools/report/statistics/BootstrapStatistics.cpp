/*
 * Reduces the draws of one quantity to an estimate, a standard error, a bias and a 95% interval.
 * summarise_draws drops the draws that are not finite, takes mean and deviation from the rest, and
 * reads the quantiles from a sorted copy. Undefined results pass on as NaN, so callers must test
 * the fields.
 */
#include "report/statistics/BootstrapStatistics.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNormal975 = 1.959963984540054;  // Phi^-1(0.975)
}  // namespace

IntervalKind default_interval(int split) {
  // Per split, the kind whose coverage came closest to 95% over the split's settings
  // (docs/inference.md): bias-corrected for split 1 ("What the tables show"); normal for split 2
  // ("The second split"), whose replications carry the correction themselves, so that the
  // bootstrap bias is noise and moving the interval by it only widens the miss.
  struct SplitDefault {
    int split;
    IntervalKind kind;
  };
  constexpr SplitDefault kDefaults[] = {{1, kDefaultInterval}, {2, IntervalKind::kNormal}};
  for (const SplitDefault& d : kDefaults) {
    if (d.split == split) return d.kind;
  }
  return kDefaultInterval;
}

std::string_view interval_name(IntervalKind kind) {
  switch (kind) {
    case IntervalKind::kBasic:
      return "basic";
    case IntervalKind::kNormal:
      return "normal";
    case IntervalKind::kBiasCorrected:
      return "bias-corrected";
    case IntervalKind::kPercentile:
      break;
  }
  return "percentile";
}

std::optional<IntervalKind> interval_kind(std::string_view name) {
  // Comparing with interval_name keeps the spellings in one place; a new kind must also be added
  // to this list to be recognised.
  for (IntervalKind kind : {IntervalKind::kPercentile, IntervalKind::kBasic, IntervalKind::kNormal,
                            IntervalKind::kBiasCorrected}) {
    if (name == interval_name(kind)) return kind;
  }
  return std::nullopt;
}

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
  // With five values and p = 0.025, h is 0.1: the result lies a tenth of the way from the first
  // value to the second.
  const double h = static_cast<double>(sorted.size() - 1) * p;
  const double floor_h = std::floor(h);
  const std::size_t lo = static_cast<std::size_t>(floor_h);
  // At p = 1, or with a single value, there is no next value to interpolate towards.
  if (lo + 1 >= sorted.size()) return sorted.back();
  return sorted[lo] + (h - floor_h) * (sorted[lo + 1] - sorted[lo]);
}

Summary summarise_draws(std::span<const double> draws, std::optional<double> point,
                        IntervalKind kind) {
  std::vector<double> used;
  used.reserve(draws.size());
  for (double v : draws) {
    if (std::isfinite(v)) used.push_back(v);
  }
  Summary s;
  // Without a point estimate the mean of the draws serves, and the bias below is then zero.
  s.estimate = point ? *point : sample_mean(used);
  s.se = sample_sd(used);
  s.replications = static_cast<int>(used.size());
  std::vector<double> sorted = used;
  std::sort(sorted.begin(), sorted.end());
  const double q_low = quantile_type7(sorted, 0.025);
  const double q_high = quantile_type7(sorted, 0.975);
  const bool centred = std::isfinite(s.estimate);
  s.bias = centred ? sample_mean(used) - s.estimate : kNaN;
  // When all draws are equal se is 0, and the ratio is infinite with a bias or NaN without one.
  s.bias_ratio = s.bias / s.se;
  switch (kind) {
    case IntervalKind::kPercentile:
      s.ci_low = q_low;
      s.ci_high = q_high;
      break;
    case IntervalKind::kBasic:
      s.ci_low = centred ? 2.0 * s.estimate - q_high : kNaN;
      s.ci_high = centred ? 2.0 * s.estimate - q_low : kNaN;
      break;
    case IntervalKind::kNormal:
      s.ci_low = centred ? s.estimate - kNormal975 * s.se : kNaN;
      s.ci_high = centred ? s.estimate + kNormal975 * s.se : kNaN;
      break;
    case IntervalKind::kBiasCorrected: {
      // No test of `centred` is needed, since a NaN estimate carries through. Estimate 10, mean
      // 10.4 and se 1 give centre 9.6 and the interval 7.64 to 11.56.
      const double centre = s.estimate - s.bias;
      s.ci_low = centre - kNormal975 * s.se;
      s.ci_high = centre + kNormal975 * s.se;
      break;
    }
  }
  return s;
}

// A NaN ratio compares false, so a quantity without draws is not marked.
bool Summary::bias_marked() const { return std::fabs(bias_ratio) > kMarkedBiasRatio; }

// The count is -1 because 0 means that draws were given but none was finite.
Summary point_only(double estimate) { return {estimate, kNaN, kNaN, kNaN, -1}; }
