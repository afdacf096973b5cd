/*
 * Checks how five levels become differences and shares, held in one result indexed by the same
 * constants. Exact equality works because the inputs give results without rounding; undefined
 * entries need isnan, as NaN compares unequal even to itself.
 */
#include "report/statistics/Decomposition.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Decomposition, ComponentsAreSuccessiveDifferencesAndSharesDivideByTheTotal) {
  // r1 .. r5 chosen so that every difference and share is exact in binary.
  const Quantities q = decompose({110.0, 106.0, 100.0, 98.0, 94.0});
  EXPECT_EQ(q[kR1], 110.0);
  EXPECT_EQ(q[kR5], 94.0);
  EXPECT_EQ(q[kTotalChange], 16.0);
  EXPECT_EQ(q[kParticipation], 4.0);
  EXPECT_EQ(q[kHours], 6.0);
  EXPECT_EQ(q[kWageStructure], 2.0);
  EXPECT_EQ(q[kComposition], 4.0);
  EXPECT_EQ(q[kParticipationShare], 0.25);
  EXPECT_EQ(q[kHoursShare], 0.375);
  EXPECT_EQ(q[kWageStructureShare], 0.125);
  EXPECT_EQ(q[kCompositionShare], 0.25);
}

TEST(Decomposition, NegativeComponentsGiveSharesOfEitherSign) {
  // The total is 100 - 92 = 8 and the first component 100 - 104 = -4, hence -0.5; the four shares
  // still add up to 1.
  const Quantities q = decompose({100.0, 104.0, 96.0, 96.0, 92.0});
  EXPECT_EQ(q[kTotalChange], 8.0);
  EXPECT_EQ(q[kParticipationShare], -0.5);
  EXPECT_EQ(q[kHoursShare], 1.0);
  EXPECT_EQ(q[kWageStructureShare], 0.0);
  EXPECT_EQ(q[kCompositionShare], 0.5);
}

TEST(Decomposition, SharesOfAZeroOrUndefinedTotalAreUndefinedNotInfinite) {
  // First and last levels are equal, so plain division would give -3 / 0, an infinity.
  const Quantities zero = decompose({100.0, 103.0, 99.0, 101.0, 100.0});
  EXPECT_EQ(zero[kTotalChange], 0.0);
  EXPECT_EQ(zero[kParticipation], -3.0);
  for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
    EXPECT_TRUE(std::isnan(zero[q])) << quantity_name(q);
  }
  // NaN in the first level spoils the total, and so every share, but not 103 - 99.
  const Quantities missing = decompose({NAN, 103.0, 99.0, 101.0, 100.0});
  EXPECT_TRUE(std::isnan(missing[kTotalChange]));
  EXPECT_TRUE(std::isnan(missing[kParticipation]));
  EXPECT_EQ(missing[kHours], 4.0);
  for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
    EXPECT_TRUE(std::isnan(missing[q])) << quantity_name(q);
  }
}

}  // namespace
