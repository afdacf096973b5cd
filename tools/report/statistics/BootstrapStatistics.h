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
//   normal     = theta -/+ 1.959963984540054 se, the 0.975 quantile of the standard normal;
//   bias-corrected = (2 theta - mean) -/+ 1.959963984540054 se: the normal interval moved by the
//                bootstrap bias, mean - theta, the other way. Where the estimator's bias is the
//                bootstrap's (a quantity that estimation noise pushes one way, such as the
//                participation component, whose replications add that noise a second time), the
//                corrected centre removes it to first order; without bias it is the normal one.
// The bootstrap bias is mean - theta, and its ratio to se says how far the replications sit from
// the estimate in standard errors; beyond a quarter (kMarkedBiasRatio) the percentile interval
// is off centre and the report marks the quantity.
// Undefined values are NaN.
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

enum class IntervalKind { kPercentile, kBasic, kNormal, kBiasCorrected };

// The report's default kind: the one whose coverage came closest to 95% across the components
// and settings of the coverage suite (bench/coverage, tables in docs/inference.md).
inline constexpr IntervalKind kDefaultInterval = IntervalKind::kBiasCorrected;

// The default kind for a run's participation/hours split (-split 1 or 2), from the coverage
// suite's tables of that split (docs/inference.md): kDefaultInterval for split 1, normal for 2.
IntervalKind default_interval(int split);

// |bootstrap bias| / se above which a quantity is marked.
inline constexpr double kMarkedBiasRatio = 0.25;

// "percentile", "basic", "normal", "bias-corrected".
std::string_view interval_name(IntervalKind kind);

// The kind named by "percentile", "basic", "normal" or "bias-corrected"; nothing for any other
// text.
std::optional<IntervalKind> interval_kind(std::string_view name);

// The summary of one quantity. replications < 0 means that no bootstrap draws were given.
struct Summary {
  double estimate;
  double se;
  double ci_low;
  double ci_high;
  int replications;
  // mean of the draws used - estimate, and that over se; NaN without draws or estimate.
  double bias = std::numeric_limits<double>::quiet_NaN();
  double bias_ratio = std::numeric_limits<double>::quiet_NaN();

  // |bias| / se beyond kMarkedBiasRatio.
  bool bias_marked() const;
};

// Mean of the values in order; NaN for none.
double sample_mean(std::span<const double> values);

// Sample standard deviation with divisor n - 1; NaN for fewer than two values.
double sample_sd(std::span<const double> values);

// Type-7 quantile at probability p in [0, 1] of values sorted in ascending order; NaN for none.
double quantile_type7(std::span<const double> sorted, double p);

// Summary of the draws of one quantity with a 95% interval of the given kind, and its bootstrap
// bias. Draws that are not
// finite numbers are left out (a replication with a singular regression, or a share whose total
// change was zero). The estimate is `point` when the caller has one (the fitted value of the
// results table), else the mean of the draws used; the basic and normal intervals are centred on
// that estimate and are undefined when it is not a finite number.
Summary summarise_draws(std::span<const double> draws, std::optional<double> point,
                        IntervalKind kind = kDefaultInterval);

// The summary of a point estimate without bootstrap draws.
Summary point_only(double estimate);
