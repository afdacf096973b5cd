#include "BootstrapStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct QuantileCase {
  std::vector<double> sorted;
  double p;
  double expected;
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
    testing::Values(QuantileCase{{10, 20, 30, 40}, 0.025, 10.75},  // h = 0.075
                    QuantileCase{{10, 20, 30, 40}, 0.975, 39.25},  // h = 2.925
                    QuantileCase{{10, 20, 30, 40}, 0.5, 25.0},     // h = 1.5
                    QuantileCase{{1, 2, 3, 4, 5}, 0.25, 2.0},      // h = 1, an order statistic
                    QuantileCase{{1, 2, 3, 4, 5}, 0.0, 1.0},
                    QuantileCase{{1, 2, 3, 4, 5}, 1.0, 5.0},
                    QuantileCase{{-3, 7}, 0.025, -2.75},  // h = 0.025
                    QuantileCase{{4.5}, 0.975, 4.5}));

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
  const Summary from_mean = summarise_draws(draws, std::nullopt);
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

}  // namespace
