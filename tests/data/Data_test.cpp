// Sample construction in a group of one process: derived variables, weights and the regressor
// layout. Block splitting and the exchanges are covered by Data_mpi_test.cpp.
#include "data/Data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/RawTable.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Data make_sample(const Matrix& raw, const std::vector<bool>& mask,
                 const std::vector<double>& weights) {
  return Data(raw, raw.rows(), 2000, mask, ProcessGroup{0, 1, {}}, weights);
}

std::vector<double> row_of(const Matrix& m, int i) {
  return std::vector<double>(m.row(i), m.row(i) + m.cols());
}

// Four selected rows and one unselected row whose codes would change M and the shares if it were
// read. Values are chosen so that every regressor is exact in binary. Selected column-14 codes
// 2, 7, 5, 2 give shares s2 = 0.5, s5 = 0.25 and 0 for 3, 4 and 6; the largest column-15 value
// 4.7 gives M = 4.
class DataLayoutTest : public ::testing::Test {
 protected:
  // clang-format off
  const Matrix raw = raw_table({
      {.group = 3, .children = 2, .weeks = 40, .weekly_hours = 50, .wage = 15.5, .education = 2, .region = 1, .wage_reported = 1,
       .married = 0.75, .nonwhite = 1.25, .experience = 10},
      // column 14 outside 2..6, column 16 = 0, hours 0
      {.group = 6, .children = -4, .weeks = 0, .weekly_hours = 30, .wage = 12, .education = 7, .region = 4.7, .wage_reported = 0,
       .married = 2, .nonwhite = 3, .experience = 20},
      // not selected
      {.group = 4, .children = 9, .weeks = 1, .weekly_hours = 1, .wage = 1, .education = 3, .region = 9, .wage_reported = 1, .experience = 1},
      // a wage switch that is not a number, positive hours
      {.group = 5, .children = 8, .weeks = 20, .weekly_hours = 100, .wage = 9, .education = 5, .region = 3, .wage_reported = kNaN,
       .married = 0, .nonwhite = 0, .experience = 0},
      {.group = 4, .children = 1, .weeks = 10, .weekly_hours = 10, .wage = 20, .education = 2, .region = 2, .wage_reported = 2.5,
       .married = 1, .nonwhite = 1, .experience = 10},
  });
  // clang-format on
  const std::vector<bool> mask{true, true, false, true, true};
  const Data sample = make_sample(raw, mask, {1, 2, 100, 3, 6});
};

TEST_F(DataLayoutTest, SizesAndCategoryCount) {
  EXPECT_EQ(sample.selected_total, 4);
  EXPECT_EQ(sample.block_start, 0);
  EXPECT_EQ(sample.block_end, 3);
  EXPECT_EQ(sample.block_size(), 4);
  EXPECT_EQ(sample.category_count, 4);
  EXPECT_EQ(sample.z_width, 44);
  EXPECT_EQ(sample.x_width, 39);
}

TEST_F(DataLayoutTest, DerivedVariables) {
  EXPECT_EQ(sample.GetHours(), (Vector{20, 0, 20, 1}));
  // Wage -1 when the switch is 0 or not a number; earnings 0 when hours are 0, whatever the wage.
  EXPECT_EQ(sample.Get_Hourly_Wages(), (Vector{15.5, -1, -1, 20}));
  EXPECT_EQ(sample.Get_Earnings(), (Vector{310, 0, -20, 20}));
  // Mean selected raw weight (1 + 2 + 3 + 6) / 4 = 3.
  EXPECT_EQ(sample.GetWeight(), (Vector{1.0 / 3, 2.0 / 3, 1, 2}));
}

TEST_F(DataLayoutTest, RegressorRowsPositionByPosition) {
  // clang-format off
  const std::vector<std::vector<double>> expected = {
      // 0   d2    d3 d4 d5     d6 c18   c17   x   x2 x3 x4
      {1,   0.5,  0, 0, -0.25, 0, 1.25, 0.75, 10, 1, 1, 1,
       5, 0.5, 0.5, 0.5,   0, 0, 0, 0,   0, 0, 0, 0,   -2.5, -0.25, -0.25, -0.25,   0, 0, 0, 0,
       // c3 = 3..6   c15 = 2..4   c6   c6 * (c3 = 3..6)
       1, 0, 0, 0,    0, 0, 0,     2,   2, 0, 0, 0},
      {1,   -0.5, 0, 0, -0.25, 0, 3, 2, 20, 4, 8, 16,
       -10, -2, -4, -8,   0, 0, 0, 0,   0, 0, 0, 0,   -5, -1, -2, -4,   0, 0, 0, 0,
       0, 0, 0, 1,    0, 0, 0,     -4,  0, 0, 0, -4},
      {1,   -0.5, 0, 0, 0.75,  0, 0, 0, 0, 0, 0, 0,
       0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,   0, 0, 0, 0,
       0, 0, 1, 0,    0, 1, 0,     8,   0, 0, 8, 0},
      {1,   0.5,  0, 0, -0.25, 0, 1, 1, 10, 1, 1, 1,
       5, 0.5, 0.5, 0.5,   0, 0, 0, 0,   0, 0, 0, 0,   -2.5, -0.25, -0.25, -0.25,   0, 0, 0, 0,
       0, 1, 0, 0,    1, 0, 0,     1,   0, 1, 0, 0},
  };
  // clang-format on
  const Matrix z = sample.GetZ();
  const Matrix x = sample.GetX();
  ASSERT_EQ(z.rows(), 4);
  ASSERT_EQ(z.cols(), 44);
  ASSERT_EQ(x.rows(), 4);
  ASSERT_EQ(x.cols(), 39);
  for (int l = 0; l < 4; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(row_of(z, l), expected[l]);
    EXPECT_EQ(row_of(x, l), std::vector<double>(expected[l].begin(), expected[l].begin() + 39));
  }
}

TEST_F(DataLayoutTest, GettersReturnCopies) {
  Matrix z = sample.GetZ();
  Vector w = sample.GetWeight();
  z(0, 8) = -99;
  w[0] = -99;
  EXPECT_EQ(sample.GetZ()(0, 8), 10);
  EXPECT_EQ(sample.GetWeight()[0], 1.0 / 3);
}

// M = 1: no column-15 indicators, so column 6 and its products follow the column-3 indicators
// directly.
TEST(DataLayout, SingleCategoryHasNoIndicators) {
  const Matrix raw =
      raw_table({{.group = 5, .children = 7, .education = 3, .region = 1, .experience = 1},
                 {.group = 1, .children = 2, .education = 3, .region = 1, .experience = 1}});
  const Data sample = make_sample(raw, {true, true}, {1, 1});
  EXPECT_EQ(sample.category_count, 1);
  EXPECT_EQ(sample.z_width, 41);
  EXPECT_EQ(sample.x_width, 36);
  const Matrix z = sample.GetZ();
  EXPECT_EQ(std::vector<double>(z.row(0) + 32, z.row(0) + 41),
            (std::vector<double>{0, 0, 1, 0, 7, 0, 0, 7, 0}));
  EXPECT_EQ(sample.GetX().cols(), 36);
}

// Products are formed left to right and divided last. Non-round x and a share of 1/3 make the
// other groupings round differently for at least one of these x.
TEST(DataLayout, PolynomialTermsKeepTheirWrittenOrder) {
  const std::vector<double> xs{0.3, 17.1, 23.7, 41.9, 64.3, 0.7};
  std::vector<RawRow> rows;
  for (double x : xs) rows.push_back({.education = 4, .experience = x});
  rows[0].education = 2;
  rows[1].education = 2;  // s2 = 1/3
  const Matrix raw = raw_table(rows);
  const Data sample =
      make_sample(raw, std::vector<bool>(xs.size(), true), std::vector<double>(xs.size(), 1.0));
  const Matrix z = sample.GetZ();
  const double s2 = 2.0 / 6;
  bool some_grouping_differs = false;
  for (int l = 0; l < static_cast<int>(xs.size()); ++l) {
    SCOPED_TRACE(l);
    const double x = xs[l];
    const double d2 = (l < 2 ? 1.0 : 0.0) - s2;
    EXPECT_EQ(z(l, 1), d2);
    EXPECT_EQ(z(l, 10), ((x * x) * x) / 1000);
    EXPECT_EQ(z(l, 11), (((x * x) * x) * x) / 10000);
    EXPECT_EQ(z(l, 13), ((x * x) * d2) / 100);
    EXPECT_EQ(z(l, 14), (((x * x) * x) * d2) / 1000);
    EXPECT_EQ(z(l, 15), ((((x * x) * x) * x) * d2) / 10000);
    some_grouping_differs = some_grouping_differs || z(l, 15) != ((x * x) * (x * x)) * d2 / 10000 ||
                            z(l, 14) != x * x * x * (d2 / 1000);
  }
  EXPECT_TRUE(some_grouping_differs) << "the fixture does not tell the groupings apart";
}

TEST(DataWeights, EqualRawWeightsNormaliseToExactlyOne) {
  const Matrix raw = raw_table(random_raw_rows(7, 11));
  const Data sample = make_sample(raw, std::vector<bool>(7, true), std::vector<double>(7, 3.0));
  EXPECT_EQ(sample.GetWeight(), Vector(7, 1.0));
}

// Raw weights whose plain sum overflows are normalised by way of the largest: equal weights still
// give exactly 1, and unequal ones their ratios to the mean; a sum that does not overflow keeps
// the plain division's bits.
TEST(DataWeights, WeightsWhoseSumOverflowsAreNormalisedByTheLargest) {
  const Matrix raw = raw_table(random_raw_rows(4, 11));
  const std::vector<bool> all(4, true);
  struct Case {
    std::vector<double> raw;
    Vector expected;
  };
  const double big = 1e305;
  const Case cases[] = {
      {{big, big, big, big}, {1, 1, 1, 1}},
      {{1e308, 1e308, 1e308, 1e308}, {1, 1, 1, 1}},
      // the sum 3.5e308 overflows; w / w_max is 1, 0.5, 1, 1, whose mean is 0.875
      {{1e308, 5e307, 1e308, 1e308}, {1 / 0.875, 0.5 / 0.875, 1 / 0.875, 1 / 0.875}},
  };
  for (const Case& c : cases) {
    const Data sample = make_sample(raw, all, c.raw);
    const Vector w = sample.GetWeight();
    ASSERT_EQ(w.size(), 4u);
    for (std::size_t i = 0; i < w.size(); ++i) {
      EXPECT_TRUE(std::isfinite(w[i])) << c.raw[0];
      EXPECT_NEAR(w[i], c.expected[i], 1e-15) << c.raw[0] << " row " << i;
    }
  }
  const std::vector<double> plain = {1e300, 3e300, 2e300, 5e300};
  const Vector w = make_sample(raw, all, plain).GetWeight();
  const double mean = (((1e300 + 3e300) + 2e300) + 5e300) / 4;
  for (std::size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i], plain[i] / mean);
}

TEST(DataMaxc, LargestValueFromMinusOneE12) {
  const double nan = kNaN;
  struct Case {
    std::vector<double> values;
    int count;
    double expected;
  };
  const std::vector<Case> cases = {
      {{}, 0, -1e12},              // empty
      {{3, 7, 2}, 3, 7},           // largest
      {{3, 7, 2}, 1, 3},           // only the first count values
      {{nan, 2, nan}, 3, 2},       // a value that is not a number never replaces the maximum
      {{nan}, 1, -1e12},           // ... not even the starting value
      {{-2e12, -5e12}, 2, -1e12},  // values below the start
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Data::maxc(c.values.data(), c.count), c.expected);
  }
}

}  // namespace
