// The estimation steps in a group of one process: design rows, hours categories, the third step
// and the first step's thresholds, categories and PIT values.
#include "estimation/Estimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "foundation/Logistic.h"
#include "models/Logit.h"
#include "optimiser/Maximize.h"
#include "support/Bits.h"
#include "support/CaseName.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"

namespace {

// A side over unit weights in a group of one process.
struct Side : EstimationSide {
  explicit Side(const std::vector<RawRow>& rows)
      : EstimationSide(raw_table(rows), ProcessGroup{0, 1, {}},
                       std::vector<double>(rows.size(), 1.0)) {}
};

// Rows with hours between 0 and 7.9 (column 9 x column 10 / 100) and varied regressors.
std::vector<RawRow> small_hours_rows(int count, unsigned seed) {
  std::vector<RawRow> rows = random_raw_rows(count, seed, 4);
  std::mt19937 engine(seed + 1);
  std::uniform_int_distribution<int> weeks(0, 20);
  for (RawRow& r : rows) {
    r.weeks = weeks(engine) < 4 ? 0 : weeks(engine);
    r.weekly_hours = 39.5;
  }
  rows[0].weeks = 20;  // 20 x 39.5 / 100 = 7.9
  rows[1].region = 4;  // largest category code among the selected rows
  rows[1].weeks = 10;
  return rows;
}

TEST(EstimationDesignRows, DegreeOneAppendsProbabilityTimesXRow) {
  Side side(random_raw_rows(12, 3, 4));
  Estimation& e = side.estimation;
  ASSERT_EQ(e.kx, 39);
  e.selected_probabilities.assign(e.n_sel, 0.0);
  for (int i = 0; i < e.n_sel; ++i) e.selected_probabilities[i] = 0.1 + 0.07 * i;
  int count = -1;
  const Matrix rows = e.make_x1(1, &count);
  EXPECT_EQ(count, e.n_sel);
  EXPECT_EQ(e.design_length, 78);
  ASSERT_EQ(rows.cols(), 78);
  for (int i = 0; i < e.n_sel; ++i) {
    const double p = e.selected_probabilities[i];
    EXPECT_EQ(rows(i, 39), p);  // the X row starts with the constant 1
    EXPECT_EQ(rows(i, 40), p * e.selected_x_row(i)[1]);
    for (int j = 0; j < 39; ++j) EXPECT_EQ(rows(i, j), e.selected_x_row(i)[j]);
  }
  // The rows the later steps form are the returned ones, bit for bit.
  Vector row(78);
  for (int i = 0; i < e.n_sel; ++i) {
    e.selected_design_row(i, row.data());
    EXPECT_TRUE(same_bits(row, std::span<const double>(rows.row(i), 78))) << "row " << i;
  }
}

TEST(EstimationDesignRows, HigherDegreeAppendsPowersOfTheProbability) {
  Side side(random_raw_rows(5, 4, 4));
  Estimation& e = side.estimation;
  e.all_probabilities.assign(e.n_all, 0.3);
  int unused = 123;
  const Matrix rows = e.make_x1_a(3, &unused);
  EXPECT_EQ(unused, 123);
  ASSERT_EQ(rows.cols(), 2 * e.kx + 2);
  const double p = 0.3;
  EXPECT_EQ(rows(0, 2 * e.kx), p * p);
  EXPECT_EQ(rows(0, 2 * e.kx + 1), p * p * p);
}

// Hours categories from PIT values against increasing threshold probabilities f0 < f1 < f2.
struct CategoryCase {
  const char* name;
  double (*pit)(const double* f);
  int expected;
  friend void PrintTo(const CategoryCase& c, std::ostream* os) { *os << c.name; }
};

class EstimationCategories : public ::testing::TestWithParam<CategoryCase> {};

TEST_P(EstimationCategories, FirstThresholdAtOrAboveThePitValue) {
  Side side(random_raw_rows(3, 5, 4));
  Estimation& e = side.estimation;
  // Three logits with only an intercept and rows whose Z row starts with 1: z . b_j = b_j0
  // exactly, since every other term is 0.
  Matrix set(3, e.kz, 0.0);
  set(0, 0) = -1;
  set(1, 0) = 0;
  set(2, 0) = 1;
  for (int i = 0; i < e.n_all; ++i) ASSERT_EQ(e.all_z_row(i)[0], 1.0);
  const double f[3] = {logistic(-1), logistic(0), logistic(1)};
  const CategoryCase c = GetParam();
  e.pit_values.assign(e.n_all, c.pit(f));
  for (int cat : e.get_c(set, 3)) EXPECT_EQ(cat, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EstimationCategories,
    ::testing::Values(
        CategoryCase{"below the first", [](const double* f) { return f[0] / 2; }, 0},
        CategoryCase{"exactly on the first", [](const double* f) { return f[0]; }, 0},
        CategoryCase{"between first and second", [](const double* f) { return (f[0] + f[1]) / 2; },
                     1},
        CategoryCase{"exactly on the second", [](const double* f) { return f[1]; }, 1},
        CategoryCase{"between second and top", [](const double* f) { return (f[1] + f[2]) / 2; },
                     2},
        CategoryCase{"above every threshold", [](const double* f) { return (f[2] + 1) / 2; }, 3},
        CategoryCase{"not a number",
                     [](const double*) { return std::numeric_limits<double>::quiet_NaN(); }, 3}),
    case_name);

// The third step against sums over the returned design rows, for degree 1 and for a degree whose
// rows end in powers of the probability.
TEST(EstimationThirdStep, WeightedMeanOfCategoryTimesPredictedWage) {
  for (int degree : {1, 3}) {
    SCOPED_TRACE(degree);
    Side side(random_raw_rows(6, 6, 4));
    Estimation& e = side.estimation;
    e.all_probabilities.resize(e.n_all);
    for (int i = 0; i < e.n_all; ++i) e.all_probabilities[i] = 0.25 + 0.1 * i;
    int unused = 0;
    const Matrix design = e.make_x1_a(degree, &unused);
    const int d = e.design_length;
    Vector b(d);
    for (int j = 0; j < d; ++j) b[j] = 0.01 * (j + 1);

    const std::vector<int> zero(e.n_all, 0);
    EXPECT_EQ(e.third_step(b, zero, zero, d, degree), 0.0);

    std::vector<int> cats{0, 2, 1, 3, 0, 5};
    double num = 0;
    for (int i = 0; i < e.n_all; ++i) {
      if (cats[i] >= 1) {
        num = num + (cats[i] * Maximize::internal_product(design.row(i), b.data(), d)) * 1.0;
      }
    }
    EXPECT_EQ(e.third_step(b, cats, cats, d, degree), num / 6.0);

    // A row counts only when ca >= 1 and cb != 0; its value uses cb.
    std::vector<int> ca{1, 0, 1, 1, 1, 0};
    std::vector<int> cb{2, 2, 0, 1, 1, 1};
    double num2 = 0;
    for (int i : {0, 3, 4}) {
      num2 = num2 + (cb[i] * Maximize::internal_product(design.row(i), b.data(), d)) * 1.0;
    }
    EXPECT_EQ(e.third_step(b, ca, cb, d, degree), num2 / 6.0);
  }
}

TEST(EstimationFirstStep, ThresholdsCategoriesAndPitValues) {
  Side side(small_hours_rows(400, 11));
  Estimation& e = side.estimation;
  const Vector returned = e.first_step();
  ASSERT_EQ(e.K, 7);  // largest hours 7.9
  EXPECT_EQ(returned, e.selected_probabilities);
  ASSERT_EQ(e.coefficient_set.rows(), 7);

  std::mt19937 engine(5489);
  std::uniform_real_distribution<double> uniform;
  for (int i = 0; i < e.n_all; ++i) {
    const double h = e.all_hours[i];
    const int j = std::min(static_cast<int>(std::trunc(h)), 6);
    const Vector z_row = e.all_z_row(i);
    const double* z = z_row.data();
    const double f_hi = logistic(Maximize::internal_product(z, e.coefficient_set.row(j), e.kz));
    const double f_lo =
        j == 0 ? 0.0 : logistic(Maximize::internal_product(z, e.coefficient_set.row(j - 1), e.kz));
    EXPECT_EQ(e.all_probabilities[i], f_hi);
    const double u = uniform(engine);
    EXPECT_EQ(e.pit_values[i], f_lo + u * (f_hi - f_lo)) << "row " << i;
  }
  // The fitted categories under the side's own logits are the hours categories of the rows
  // wherever the modelled threshold probabilities increase.
  const std::vector<int> own = e.get_c(e.coefficient_set, e.K);
  int agree = 0;
  for (int i = 0; i < e.n_all; ++i) {
    agree += own[i] == std::min(static_cast<int>(std::trunc(e.all_hours[i])), e.K - 1);
  }
  EXPECT_GT(agree, e.n_all * 9 / 10);
}

TEST(EstimationFirstStep, BothSidesDrawTheSameSequence) {
  Side a(small_hours_rows(150, 21));
  Side b(small_hours_rows(150, 21));
  a.estimation.first_step();
  b.estimation.first_step();
  EXPECT_EQ(a.estimation.pit_values, b.estimation.pit_values);
  EXPECT_EQ(a.estimation.coefficient_set, b.estimation.coefficient_set);
}

// The first step's threshold logits, fitted side by side once the rows outgrow the caches
// (here 26,000 rows of 43 entries, 8.9 MB) and one after another below that, on the rows formed
// from the packed ones, are the fits that each logit gives on its own on the same rows stored as
// a matrix: the same coefficients, iterations, outcomes and log-likelihoods. (Fits on rows that
// stay packed: LogitBatch_test.)
TEST(EstimationFirstStep, ThresholdLogitsAreTheFitsOfEachLogitAlone) {
  for (int rows : {2000, 26000}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    const Matrix table = working_hours_table(rows, 17 + rows);
    EstimationSide side(table, ProcessGroup{0, 1, {}}, std::vector<double>(rows, 1.0));
    Estimation& e = side.estimation;
    e.first_step();
    ASSERT_EQ(e.K, 9);  // hours up to 9.8
    ASSERT_EQ(e.kz, 43);
    const Matrix stored = e.all_z.matrix();
    for (int m = 1; m <= e.K; ++m) {
      SCOPED_TRACE("hours < " + std::to_string(m));
      std::vector<bool> below(static_cast<std::size_t>(e.n_all));
      for (int i = 0; i < e.n_all; ++i) below[i] = e.all_hours[i] < m;
      const Logit alone(below, stored, e.all_weights.data(), e.all_total, e.kz, e.group, false,
                        e.n_all);
      const Vector beta = alone.GetBeta();
      EXPECT_TRUE(same_bits(std::span<const double>(e.coefficient_set.row(m - 1), e.kz), beta));
      EXPECT_EQ(e.threshold_fits[m - 1].iterations, alone.fit().iterations);
      EXPECT_EQ(e.threshold_fits[m - 1].outcome, alone.fit().outcome);
      EXPECT_TRUE(same_bits(e.threshold_fits[m - 1].log_likelihood, alone.fit().log_likelihood));
    }
  }
}

}  // namespace
