// Known answers of the gap between two tables of the same year (-gap 1), in either order and
// either mode of the hours categories. The model reads neither the gender column nor, in its
// hours logits, the wage, so:
// - two tables that differ only in their gender code give five equal levels: a gap of zero and
//   no component;
// - when the other table is this one with every hourly wage scaled by a factor, the hours models,
//   the categories and the design rows of both sides are the same: participation, hours and
//   composition are zero to the last bit, and the whole gap lies in the wage structure; the wage
//   regression is linear in the wage, so the other side's fitted mean is the factor times this
//   side's.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

#include "data/SurveyTable.h"
#include "run/analysis/DoAnalysis.h"
#include "support/RawTable.h"
#include "support/World.h"

namespace {

struct Mode {
  int order;
  bool integrate;
};

class GapKnownAnswer : public ::testing::TestWithParam<Mode> {
 protected:
  // The levels r1..r5 (with -order 2 the reverse chain's L1..L5) of `year` against `other`.
  std::array<double, 5> levels(const Matrix& year, const Matrix& other) {
    RunSettings s;
    s.gap = true;
    s.start_year = 2019;
    s.end_year = 2019;
    s.order = GetParam().order;
    s.integrate_pit = GetParam().integrate;
    std::mt19937 engine(5489);
    std::ostringstream events_out;
    FitEvents events(events_out);
    const Replication r =
        run_replication(year, other, s, 2019, false, engine, world(), nullptr, events);
    EXPECT_EQ(r.row[0], 2019.0);
    return {r.row[1], r.row[2], r.row[3], r.row[4], r.row[5]};
  }

  // The component of the wage structure: r3 - r4 forward, L2 - L3 in the reverse chain; the
  // other three are participation, hours and composition.
  int wage_structure_step() const { return GetParam().order == 2 ? 1 : 2; }

  const Matrix women = every_worker_reports(with_gender(working_hours_table(400, 71), 2));

  // Every row that works reports its wage, so that no selected row has the wage -1 of a row
  // without one, which scaling would leave as it is.
  static Matrix every_worker_reports(Matrix t) {
    for (int i = 0; i < t.rows(); ++i) {
      if (survey::is_selected(t.row(i))) t(i, survey::kWageReported) = 1;
    }
    return t;
  }

  static Matrix with_gender(Matrix t, int gender) {
    for (int i = 0; i < t.rows(); ++i) t(i, survey::kGender) = gender;
    return t;
  }
};

TEST_P(GapKnownAnswer, TablesThatDifferOnlyInGenderHaveNoGap) {
  const std::array<double, 5> l = levels(women, with_gender(women, 1));
  ASSERT_TRUE(std::isfinite(l[0]));
  for (int k = 1; k < 5; ++k) EXPECT_EQ(l[k], l[0]) << "level " << k + 1;
}

TEST_P(GapKnownAnswer, ScaledWagesPutTheWholeGapInTheWageStructure) {
  constexpr double kFactor = 1.25;
  Matrix men = with_gender(women, 1);
  for (int i = 0; i < men.rows(); ++i) men(i, survey::kWage) *= kFactor;
  const std::array<double, 5> l = levels(women, men);
  const double gap = l[0] - l[4];
  ASSERT_TRUE(std::isfinite(gap));
  EXPECT_LT(gap, 0.0);
  for (int step = 0; step < 4; ++step) {
    const double component = l[step] - l[step + 1];
    if (step == wage_structure_step()) {
      EXPECT_EQ(component, gap);
    } else {
      EXPECT_EQ(component, 0.0) << "component " << step + 1;
    }
  }
  // The coefficients of the scaled wages are the factor times the others up to rounding: each
  // scaled wage rounds once, and the normal equations of this nearly collinear design (X beside
  // p X, 400 rows) amplify that to about 1e-8 of the ratio.
  EXPECT_NEAR(l[4] / l[0], kFactor, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Modes, GapKnownAnswer,
                         ::testing::Values(Mode{1, false}, Mode{2, false}, Mode{1, true},
                                           Mode{2, true}),
                         [](const ::testing::TestParamInfo<Mode>& info) {
                           return std::string(info.param.order == 2 ? "Reverse" : "Forward") +
                                  (info.param.integrate ? "Integrated" : "Drawn");
                         });

}  // namespace
