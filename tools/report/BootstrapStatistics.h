#pragma once
// Bootstrap inference for one quantity from its replication draws.
//
// Definitions (n = number of draws used, theta = the point estimate):
//   mean       = (x_1 + ... + x_n) / n, summed in draw order;
//   se         = sqrt( sum_i (x_i - mean)^2 / (n - 1) ), the sample standard deviation of the
//                draws (undefined for n < 2);
//   Q(p)       = the linear-interpolation quantile of the sorted draws x_(1) <= ... <= x_(n)
//                ("type 7" in Hyndman and Fan 1996, the default of R's quantile()):
//                h = (n - 1) p, Q(p) = x_(floor h + 1) + (h - floor h) (x_(floor h + 2) - x_(floor
//                h + 1)).
// The 95% intervals (Efron and Tibshirani 1993, ch. 13; Davison and Hinkley 1997, ch. 5):
//   percentile = [Q(0.025), Q(0.975)];
//   basic      = [2 theta - Q(0.975), 2 theta - Q(0.025)], the percentile interval reflected
//                about the estimate: it assumes that theta* - theta is distributed as
//                theta - (true value), so a shift of the draws above theta moves it below;
//   normal     = theta -/+ 1.959963984540054 se, the 0.975 quantile of the standard normal.
// Undefined values are NaN.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class IntervalKind { kPercentile, kBasic, kNormal };

// "percentile", "basic", "normal".
std::string_view interval_name(IntervalKind kind);

// The kind named by "percentile", "basic" or "normal"; nothing for any other text.
std::optional<IntervalKind> interval_kind(std::string_view name);

// The summary of one quantity. replications < 0 means that no bootstrap draws were given.
struct Summary {
  double estimate;
  double se;
  double ci_low;
  double ci_high;
  int replications;
};

// Mean of the values in order; NaN for none.
double sample_mean(std::span<const double> values);

// Sample standard deviation with divisor n - 1; NaN for fewer than two values.
double sample_sd(std::span<const double> values);

// Type-7 quantile at probability p in [0, 1] of values sorted in ascending order; NaN for none.
double quantile_type7(std::span<const double> sorted, double p);

// Summary of the draws of one quantity with a 95% interval of the given kind. Draws that are not
// finite numbers are left out (a replication with a singular regression, or a share whose total
// change was zero). The estimate is `point` when the caller has one (the fitted value of the
// results table), else the mean of the draws used; the basic and normal intervals are centred on
// that estimate and are undefined when it is not a finite number.
Summary summarise_draws(std::span<const double> draws, std::optional<double> point,
                        IntervalKind kind = IntervalKind::kPercentile);

// The summary of a point estimate without bootstrap draws.
Summary point_only(double estimate);
