#pragma once
// Bootstrap inference for one quantity from its replication draws.
//
// Definitions (n = number of draws used):
//   mean       = (x_1 + ... + x_n) / n, summed in draw order;
//   se         = sqrt( sum_i (x_i - mean)^2 / (n - 1) ), the sample standard deviation of the
//                draws (undefined for n < 2);
//   percentile = the linear-interpolation quantile of the sorted draws x_(1) <= ... <= x_(n)
//                ("type 7" in Hyndman and Fan 1996, the default of R's quantile()):
//                h = (n - 1) p, Q(p) = x_(floor h + 1) + (h - floor h) (x_(floor h + 2) - x_(floor
//                h + 1));
//   95% interval = [Q(0.025), Q(0.975)], the bootstrap percentile interval (Efron and Tibshirani
//                1993, ch. 13).
// Undefined values are NaN.
#include <optional>
#include <span>
#include <vector>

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

// Summary of the draws of one quantity. Draws that are not finite numbers are left out (a
// replication with a singular regression, or a share whose total change was zero). The estimate
// is `point` when the caller has one (the fitted value of the results table), else the mean of
// the draws used.
Summary summarise_draws(std::span<const double> draws, std::optional<double> point);

// The summary of a point estimate without bootstrap draws.
Summary point_only(double estimate);
