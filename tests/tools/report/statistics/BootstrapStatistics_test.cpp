#include "report/statistics/BootstrapStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace {

struct QuantileCase {
  const char* name;
  std::vector<double> sorted;
  double p;
  double expected;
  friend void PrintTo(const QuantileCase& c, std::ostream* os) { *os << c.name; }
};

class QuantileType7 : public testing::TestWithParam<QuantileCase> {};

// Hand-computed: h = (n - 1) p, Q = x[floor h] + (h - floor h)(x[floor h + 1] - x[floor h]),
// the same values R's quantile(x, p, type = 7) gives.
TEST_P(QuantileType7, InterpolatesBetweenOrderStatistics) {
  const QuantileCase& c = GetParam();
  EXPECT_DOUBLE_EQ(quantile_type7(c.sorted, c.p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    HandComputed, QuantileType7,
    testing::Values(QuantileCase{"Lower", {10, 20, 30, 40}, 0.025, 10.75},           // h = 0.075
                    QuantileCase{"Upper", {10, 20, 30, 40}, 0.975, 39.25},           // h = 2.925
                    QuantileCase{"Median", {10, 20, 30, 40}, 0.5, 25.0},             // h = 1.5
                    QuantileCase{"OnAnOrderStatistic", {1, 2, 3, 4, 5}, 0.25, 2.0},  // h = 1
                    QuantileCase{"Minimum", {1, 2, 3, 4, 5}, 0.0, 1.0},
                    QuantileCase{"Maximum", {1, 2, 3, 4, 5}, 1.0, 5.0},
                    QuantileCase{"TwoValues", {-3, 7}, 0.025, -2.75},  // h = 0.025
                    QuantileCase{"OneValue", {4.5}, 0.975, 4.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootstrapStatistics, StandardErrorIsTheSampleStandardDeviationWithNMinusOne) {
  // Mean 5, squared deviations sum to 32: sd = sqrt(32 / 7), not sqrt(32 / 8).
  const std::vector<double> draws{2, 4, 4, 4, 5, 5, 7, 9};
  EXPECT_EQ(sample_mean(draws), 5.0);
  EXPECT_DOUBLE_EQ(sample_sd(draws), std::sqrt(32.0 / 7.0));
  EXPECT_TRUE(std::isnan(sample_sd(std::vector<double>{3.0})));
  EXPECT_TRUE(std::isnan(sample_mean(std::vector<double>{})));
}

TEST(BootstrapStatistics, SummaryLeavesOutUndefinedDrawsAndSortsForTheInterval) {
  // Unsorted draws with two undefined ones: the summary is that of {10, 20, 30, 40}.
  const std::vector<double> draws{30, NAN, 10, 40, INFINITY, 20};
  const Summary from_mean = summarise_draws(draws, std::nullopt, IntervalKind::kPercentile);
  EXPECT_EQ(from_mean.replications, 4);
  EXPECT_EQ(from_mean.estimate, 25.0);
  EXPECT_DOUBLE_EQ(from_mean.se, std::sqrt(500.0 / 3.0));
  EXPECT_DOUBLE_EQ(from_mean.ci_low, 10.75);
  EXPECT_DOUBLE_EQ(from_mean.ci_high, 39.25);

  const Summary from_point = summarise_draws(draws, 24.0);
  EXPECT_EQ(from_point.estimate, 24.0);
  EXPECT_EQ(from_point.se, from_mean.se);

  const Summary none = summarise_draws(std::vector<double>{NAN, NAN}, std::nullopt);
  EXPECT_EQ(none.replications, 0);
  EXPECT_TRUE(std::isnan(none.estimate));
  EXPECT_TRUE(std::isnan(none.ci_low));
}

// The three interval kinds on draws {1, 2, 3, 4, 10} (sorted; mean 4, squared deviations
// 9 + 4 + 1 + 0 + 36 = 50, se = sqrt(12.5)) with the point estimate 2:
//   Q(0.025): h = 0.1, 1 + 0.1 * 1 = 1.1;  Q(0.975): h = 3.9, 4 + 0.9 * 6 = 9.4;
//   percentile [1.1, 9.4]; basic [2 * 2 - 9.4, 2 * 2 - 1.1] = [-5.4, 2.9];
//   normal 2 -/+ 1.959963984540054 * sqrt(12.5).
// Like r1 - r2, the draws lie above the estimate, and the percentile interval excludes it.
struct IntervalCase {
  const char* name;
  IntervalKind kind;
  std::optional<double> point;
  double low;
  double high;
  friend void PrintTo(const IntervalCase& c, std::ostream* os) { *os << c.name; }
};

class IntervalKinds : public testing::TestWithParam<IntervalCase> {};

TEST_P(IntervalKinds, MatchHandComputedBounds) {
  const IntervalCase& c = GetParam();
  const std::vector<double> draws{3, 10, 1, 4, 2};
  const Summary s = summarise_draws(draws, c.point, c.kind);
  EXPECT_DOUBLE_EQ(s.se, std::sqrt(12.5));
  EXPECT_NEAR(s.ci_low, c.low, 1e-12) << interval_name(c.kind);
  EXPECT_NEAR(s.ci_high, c.high, 1e-12) << interval_name(c.kind);
}

const double kHalfWidth = 1.959963984540054 * std::sqrt(12.5);

INSTANTIATE_TEST_SUITE_P(
    HandComputed, IntervalKinds,
    testing::Values(
        IntervalCase{"Percentile", IntervalKind::kPercentile, 2.0, 1.1, 9.4},
        IntervalCase{"Basic", IntervalKind::kBasic, 2.0, -5.4, 2.9},
        IntervalCase{"Normal", IntervalKind::kNormal, 2.0, 2.0 - kHalfWidth, 2.0 + kHalfWidth},
        // Without a point estimate the basic and normal intervals centre on the mean.
        IntervalCase{"BasicWithoutPoint", IntervalKind::kBasic, std::nullopt, -1.4, 6.9},
        IntervalCase{"NormalWithoutPoint", IntervalKind::kNormal, std::nullopt, 4.0 - kHalfWidth,
                     4.0 + kHalfWidth},
        // Bootstrap bias 4 - 2 = 2: the normal interval moved down by it, centred on 0.
        IntervalCase{"BiasCorrected", IntervalKind::kBiasCorrected, 2.0, -kHalfWidth, kHalfWidth},
        // Without a point estimate there is no bias, and it is the normal interval.
        IntervalCase{"BiasCorrectedWithoutPoint", IntervalKind::kBiasCorrected, std::nullopt,
                     4.0 - kHalfWidth, 4.0 + kHalfWidth}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BootstrapStatistics, IntervalNamesReadBackAndAnUnknownNameIsRefused) {
  for (IntervalKind kind : {IntervalKind::kPercentile, IntervalKind::kBasic, IntervalKind::kNormal,
                            IntervalKind::kBiasCorrected}) {
    EXPECT_EQ(interval_kind(interval_name(kind)), kind);
  }
  EXPECT_EQ(interval_name(IntervalKind::kBiasCorrected), "bias-corrected");
  EXPECT_EQ(interval_kind("bca"), std::nullopt);
  // A centre that is not finite leaves the basic and normal intervals undefined.
  const Summary s = summarise_draws(std::vector<double>{1, 2, 3}, INFINITY, IntervalKind::kNormal);
  EXPECT_TRUE(std::isnan(s.ci_low));
  EXPECT_TRUE(std::isnan(s.ci_high));
}

// The bootstrap bias on draws {3, 10, 1, 4, 2} (mean 4, se sqrt(12.5)): mean - estimate, its
// ratio to se, and the mark beyond a quarter of se; the default kind is the bias-corrected one.
TEST(BootstrapStatistics, BiasIsTheMeanOfTheDrawsLessTheEstimateAndMarkedBeyondAQuarter) {
  const std::vector<double> draws{3, 10, 1, 4, 2};
  const Summary shifted = summarise_draws(draws, 2.0);
  EXPECT_EQ(shifted.bias, 2.0);
  EXPECT_DOUBLE_EQ(shifted.bias_ratio, 2.0 / std::sqrt(12.5));
  EXPECT_TRUE(shifted.bias_marked());
  EXPECT_EQ(kDefaultInterval, IntervalKind::kBiasCorrected);
  const double half = 1.959963984540054 * std::sqrt(12.5);
  EXPECT_NEAR(shifted.ci_low, -half, 1e-12);  // the default: 2 * 2 - 4 -/+ half
  EXPECT_NEAR(shifted.ci_high, half, 1e-12);

  // A quarter of the standard error exactly is not marked; a little more is.
  const double quarter = 0.25 * std::sqrt(12.5);
  EXPECT_FALSE(summarise_draws(draws, 4.0 - quarter).bias_marked());
  EXPECT_TRUE(summarise_draws(draws, 4.0 - 1.01 * quarter).bias_marked());
  EXPECT_LT(summarise_draws(draws, 4.0 + 1.01 * quarter).bias_ratio, -0.25);

  // Without a point estimate the bias is zero by definition (the estimate is the mean); without
  // draws it is undefined.
  EXPECT_EQ(summarise_draws(draws, std::nullopt).bias, 0.0);
  const Summary none = point_only(3.0);
  EXPECT_TRUE(std::isnan(none.bias));
  EXPECT_FALSE(none.bias_marked());
}

}  // namespace
