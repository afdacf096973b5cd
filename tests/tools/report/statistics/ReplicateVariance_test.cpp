/*
 * Checks the standard errors and intervals that replicate estimates give under named variance
 * formulas. A name and a Fay factor yield an optional formula, which is then applied to the
 * replicates and an optional full-sample estimate. An unknown name gives an empty optional there,
 * but an exception when it comes from a run record.
 */
#include "report/statistics/ReplicateVariance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "data/InputError.h"

namespace {

// Four replicates about a full-sample estimate of 10: deviations 1, -1, 2, 0, whose squares add
// up to 6; their mean is 10.5, and the squares about it add up to 5.
const std::vector<double> kReplicates = {11, 9, 12, 10};

TEST(ReplicateVariance, EachFormulaOnReplicatesWithKnownValues) {
  struct Case {
    const char* formula;
    double fay;
    double variance;
  };
  // Each variance is a factor times a sum of squares. Fay 0.5 divides by (1 - 0.5)^2 = 0.25,
  // raising brr from 1.5 to 6.
  const Case cases[] = {
      {"successive_difference", 0, 4.0 / 4 * 6},
      {"jackknife1", 0, 3.0 / 4 * 6},
      {"brr", 0, 1.0 / 4 * 6},
      {"brr", 0.5, 1.0 / (4 * 0.25) * 6},
      {"bootstrap", 0, 5.0 / 3},  // about the replicates' mean
  };
  for (const Case& c : cases) {
    const Summary s = summarise_replicates(kReplicates, 10.0, *replicate_formula(c.formula, c.fay));
    EXPECT_DOUBLE_EQ(s.se, std::sqrt(c.variance)) << c.formula << " " << c.fay;
    // Holds for bootstrap too: only its spread is taken about 10.5.
    EXPECT_EQ(s.estimate, 10.0);
    EXPECT_DOUBLE_EQ(s.ci_low, 10.0 - 1.959963984540054 * s.se);
    EXPECT_DOUBLE_EQ(s.ci_high, 10.0 + 1.959963984540054 * s.se);
    EXPECT_EQ(s.replications, 4);
  }
}

TEST(ReplicateVariance, WithoutAFullSampleEstimateTheMeanIsTheCentreAndNansAreLeftOut) {
  const std::vector<double> with_nan = {11, std::numeric_limits<double>::quiet_NaN(), 9, 12, 10};
  const Summary s =
      summarise_replicates(with_nan, std::nullopt, *replicate_formula("jackknife1", 0));
  // The NaN is dropped before counting, so the jackknife factor is 3/4, not 4/5.
  EXPECT_EQ(s.replications, 4);
  EXPECT_DOUBLE_EQ(s.estimate, 10.5);
  EXPECT_DOUBLE_EQ(s.se, std::sqrt(3.0 / 4 * 5));
}

TEST(ReplicateVariance, EqualReplicatesHaveNoSpreadAndUnknownFormulasAreRefused) {
  const std::vector<double> equal = {7, 7, 7};
  const Summary s =
      summarise_replicates(equal, 7.0, *replicate_formula("successive_difference", 0));
  EXPECT_EQ(s.se, 0.0);
  EXPECT_EQ(s.ci_low, 7.0);
  EXPECT_FALSE(replicate_formula("jk2", 0));
  // Fay 1 would make the divisor (1 - 1)^2 zero.
  EXPECT_FALSE(replicate_formula("brr", 1.0));
  RunRecord record;
  record.path = "run_2.json";
  record.replicate_variance = "jk2";
  EXPECT_THROW(replicate_formula_of({record}), InputError);
}

}  // namespace
