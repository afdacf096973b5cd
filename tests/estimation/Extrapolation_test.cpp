// The extrapolation check flags a year by how far clamping the base year's hours model to its own
// rows' range moves r2 to r4, not by how much of the year's weight lies outside that range.
//
// Fixture: the year's rows hold column 18 shifted by 2 (base rows -1..1, year rows 1..3), and the
// base side's threshold logits are replaced by intercepts with increasing probabilities plus one
// logit with a slope on column 18, so that every year row lies beyond the base rows' range under
// that logit. Where the slope logit sits at probabilities that round to 1 on both sides of the
// range, every year row keeps its hours category; where it sits in the middle, clamping changes
// many rows' categories. The moving case puts the slope on the first logit (hours < 1), the other
// on the last.
#include "estimation/Extrapolation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "estimation/IntegratedCategories.h"
#include "support/CaseName.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"

namespace {

constexpr int kNonWhite = 6;  // Z position of column 18

Matrix shifted_year_table() {
  Matrix t = working_hours_table(400, 31);
  for (int i = 0; i < t.rows(); ++i) t(i, survey::kNonWhite) += 2.0;
  return t;
}

// K logits with P(hours < k + 1) from 0.2 to 0.8 at every row, and at `slope_logit` the
// intercept `intercept` and slope 1.5 on column 18 (intercept -3: probabilities 0.01 to 0.18 over
// the base rows, 0.18 to 0.82 over the year's; 45: 1 in double precision over both).
Matrix crafted_set(int K, int kz, int slope_logit, double intercept) {
  Matrix set(K, kz, 0.0);
  for (int k = 0; k < K; ++k) {
    const double p = 0.2 + 0.6 * k / (K - 1);
    set(k, 0) = std::log(p / (1 - p));
  }
  set(slope_logit, 0) = intercept;
  set(slope_logit, kNonWhite) = 1.5;
  return set;
}

struct CheckCase {
  const char* name;
  bool integrated;
  int slope_logit;   // 0 to K - 1; K - 1 stands for the last
  double intercept;  // of the slope logit
  bool flagged;
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ExtrapolationCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ExtrapolationCheck, FlagsWhereClampingMovesTheCounterfactuals) {
  const CheckCase c = GetParam();
  const ProcessGroup group{0, 1, {}};
  EstimationSide year(shifted_year_table(), group, std::vector<double>(400, 1.0));
  EstimationSide base(working_hours_table(400, 32), group, std::vector<double>(400, 1.0));
  Estimation& y = year.estimation;
  Estimation& b = base.estimation;
  y.integrate_pit = c.integrated;
  b.integrate_pit = c.integrated;
  b.first_step();
  y.first_step();
  const int slope_logit = std::min(c.slope_logit, b.K - 1);
  b.coefficient_set = crafted_set(b.K, b.kz, slope_logit, c.intercept);
  int n_year = 0;
  int n_base = 0;
  y.set_x1(1, &n_year);
  b.set_x1(1, &n_base);
  y.set_x1_a(1);
  b.set_x1_a(1);
  const Vector b_year = y.get_beta_2(n_year);
  const Vector b_base = b.get_beta_2(n_base);
  const int d = y.design_length;
  std::array<double, 3> levels{};
  if (c.integrated) {
    const ExpectedCategories e = expected_categories(y, &b.coefficient_set, b.K);
    levels = {integrated_third_step(y, b_year, e.gated, d),
              integrated_third_step(y, b_year, e.other, d),
              integrated_third_step(y, b_base, e.other, d)};
  } else {
    const std::vector<int> c1 = y.get_c(y.coefficient_set, y.K);
    const std::vector<int> c2 = y.get_c(b.coefficient_set, b.K);
    levels = {y.third_step(b_year, c2, c1, d, 1), y.third_step(b_year, c2, c2, d, 1),
              y.third_step(b_base, c2, c2, d, 1)};
  }

  const Extrapolation e =
      check_extrapolation(y, b, {levels, &b_year, &b_base, c.integrated}, group);
  // Every year row lies beyond the base rows' range under the slope logit, in both cases.
  EXPECT_EQ(e.threshold, slope_logit + 1);
  EXPECT_EQ(e.year_share, 1.0);
  EXPECT_EQ(e.thresholds, 1);
  EXPECT_EQ(e.flagged, c.flagged);
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE("r" + std::to_string(k + 2));
    EXPECT_GT(e.standard_error[k], 0.0);
    EXPECT_EQ(e.moved_se[k], e.moved[k] / e.standard_error[k]);
    if (!c.flagged) {
      EXPECT_EQ(e.moved[k], 0.0);  // no row changes its category
    }
  }
  if (c.flagged) {
    // Above the range the first logit puts more rows in category 0, without earnings.
    for (int k = 0; k < 3; ++k) EXPECT_LT(e.moved_se[k], -kExtrapolationMoves) << "r" << k + 2;
    // The reason gives the moves and the cause: the slope logit and its coefficient.
    const std::string reason = extrapolation_reason(e);
    EXPECT_NE(reason.find("counterfactuals r2 to r4 extrapolate the base year's hours model"),
              std::string::npos);
    EXPECT_NE(reason.find(" SE of "), std::string::npos) << reason;
    EXPECT_NE(reason.find("threshold logit 1 (hours < 1) 100.0% of the year's weight"),
              std::string::npos)
        << reason;
    EXPECT_EQ(e.coefficient, kNonWhite);
    EXPECT_EQ(e.value, 1.5);
  }
  EXPECT_NE(extrapolation_summary(e).find(c.flagged ? "; flagged" : "; not flagged"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtrapolationCheck,
    ::testing::Values(CheckCase{"drawn, categories move", false, 0, -3.0, true},
                      CheckCase{"drawn, probabilities round to one", false, 99, 45.0, false},
                      CheckCase{"integrated, categories move", true, 0, -3.0, true},
                      CheckCase{"integrated, probabilities round to one", true, 99, 45.0, false}),
    case_name);

}  // namespace
