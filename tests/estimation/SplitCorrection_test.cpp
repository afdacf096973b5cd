// The correction of -split 2: the extrapolation to no noise, the linearised bootstrap step of the
// threshold logits against a refit, and the level differences at the fitted logits against the
// integrated estimates.
#include "estimation/SplitCorrection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "estimation/Estimation.h"
#include "estimation/EstimationKernels.h"
#include "estimation/IntegratedCategories.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"

namespace {

// m(t) = a + b t + c t^2 at t = 1, 2, 3: the quadratic extrapolation recovers a exactly, so the
// bias it reports is m(1) - a.
TEST(ExtrapolatedBias, IsExactForAQuadraticInTheNoise) {
  struct Case {
    double a, b, c;
  };
  for (const Case q :
       {Case{10, 0, 0}, Case{26.5, 7.5, 0}, Case{26.5, 9.0, -1.25}, Case{-3, -2, 0.5}}) {
    const auto m = [&](double t) { return q.a + q.b * t + q.c * t * t; };
    EXPECT_NEAR(extrapolated_bias(m(1), m(2), m(3)), m(1) - q.a, 1e-12 * (1 + std::fabs(q.a)))
        << q.a << " " << q.b << " " << q.c;
  }
}

ProcessGroup one() { return ProcessGroup{0, 1, {}}; }

// Exponential draws for the rows of a table, from their own engine.
std::vector<double> exponential_draws(int rows, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> uniform;
  std::vector<double> g(static_cast<std::size_t>(rows));
  for (double& v : g) v = -std::log(uniform(engine));
  return g;
}

// The step is one Newton step of the reweighted logit from the fitted one: it lands close to the
// refit with the row weights g_i, far closer than the fit it starts from; with the sign reversed
// it goes the other way, and scale s moves sqrt(s) as far.
TEST(LogitPerturbation, StepIsCloseToTheRefitWithTheDrawnWeights) {
  constexpr int kRows = 1500;
  const Matrix table = working_hours_table(kRows, 51);
  EstimationSide fitted(table, one(), std::vector<double>(kRows, 1.0));
  fitted.estimation.first_step();
  // Small reweightings (1 + (g - 1) / 10), where the second-order error of one Newton step is
  // small against the step.
  std::vector<double> g = exponential_draws(kRows, 7);
  for (double& v : g) v = 1.0 + 0.1 * (v - 1.0);
  EstimationSide refit(table, one(), g);
  refit.estimation.first_step();
  ASSERT_EQ(refit.estimation.K, fitted.estimation.K);

  const LogitPerturbation steps(fitted.estimation);
  Vector draws(g.begin(), g.end());
  for (double& v : draws) v -= 1.0;
  const Matrix moved = steps.moved(draws, 1.0);
  const Matrix back = steps.moved(draws, 1.0, -1.0);
  const Matrix far = steps.moved(draws, 4.0);
  const Matrix& b = fitted.estimation.coefficient_set;
  const Matrix& r = refit.estimation.coefficient_set;
  for (int k = 0; k < b.rows(); ++k) {
    double step = 0;
    double miss = 0;
    for (int a = 0; a < b.cols(); ++a) {
      step += (r(k, a) - b(k, a)) * (r(k, a) - b(k, a));
      miss += (moved(k, a) - r(k, a)) * (moved(k, a) - r(k, a));
      EXPECT_NEAR(back(k, a) - b(k, a), -(moved(k, a) - b(k, a)), 1e-12 * (1 + std::fabs(b(k, a))));
      EXPECT_NEAR(far(k, a) - b(k, a), 2 * (moved(k, a) - b(k, a)),
                  1e-12 * (1 + std::fabs(b(k, a))));
    }
    ASSERT_GT(step, 0.0) << "threshold " << k;
    EXPECT_LT(std::sqrt(miss), 0.1 * std::sqrt(step)) << "threshold " << k;
  }
}

// Draws depend only on the table's rows, not on the block: on one process they are -ln u - 1.
TEST(LogitPerturbation, DrawsAreExponentialMinusOneInTableOrder) {
  const Matrix table = working_hours_table(300, 52);
  EstimationSide side(table, one(), std::vector<double>(300, 1.0));
  side.estimation.first_step();
  const LogitPerturbation steps(side.estimation);
  std::mt19937 engine(5489);
  const Vector draws = steps.draw(engine);
  const std::vector<double> g = exponential_draws(300, 5489);
  ASSERT_EQ(draws.size(), g.size());
  for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(draws[i], g[i] - 1.0) << "row " << i;
}

struct Year {
  EstimationSide year;
  EstimationSide base;
  Vector b_year;
  Vector b_base;

  Year()
      : year(working_hours_table(600, 61), one(), std::vector<double>(600, 1.0)),
        base(working_hours_table(600, 62), one(), std::vector<double>(600, 1.0)) {
    Estimation& y = year.estimation;
    Estimation& b = base.estimation;
    y.integrate_pit = true;
    b.integrate_pit = true;
    b.first_step();
    y.first_step();
    int n_year = 0;
    int n_base = 0;
    y.set_x1(1, &n_year);
    b.set_x1(1, &n_base);
    y.set_x1_a(1);
    b.set_x1_a(1);
    b_year = y.get_beta_2(n_year);
    b_base = b.get_beta_2(n_base);
  }
};

// At the fitted logits the differences are those of the integrated third steps, r1 - r2,
// r1 - r3 and r1 - r4, and so participation plus hours is the hours margin; at scale 0 every
// perturbation is the fit itself and the bias 0.
TEST(SplitCorrection, AtTheFitAreTheIntegratedEstimatesAndScaleZeroMovesNothing) {
  Year t;
  Estimation& y = t.year.estimation;
  Estimation& b = t.base.estimation;
  const ExpectedCategories e = expected_categories(y, &b.coefficient_set, b.K);
  const int d = y.design_length;
  const double r1 = integrated_third_step(y, t.b_year, e.own, d);
  const double r2 = integrated_third_step(y, t.b_year, e.gated, d);
  const double r3 = integrated_third_step(y, t.b_year, e.other, d);
  const double r4 = integrated_third_step(y, t.b_base, e.other, d);
  ASSERT_GT(r1 - r2, 0.0);

  const SplitCorrection c = split_correction(y, b, t.b_year, t.b_base, 2);
  const double tolerance = 1e-10 * std::fabs(r1);
  EXPECT_NEAR(c.at_fit[0], r1 - r2, tolerance);
  EXPECT_NEAR(c.at_fit[1], r1 - r3, tolerance);
  EXPECT_NEAR(c.at_fit[2], r1 - r4, tolerance);
  // The perturbed means differ from the fit (the logits do move), and the biases are finite.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NE(c.at_scale_1[k], c.at_fit[k]) << k;
    EXPECT_TRUE(std::isfinite(c.bias(k))) << k;
  }

  const LogitPerturbation year_steps(y);
  const LogitPerturbation base_steps(b);
  std::mt19937 engine(5489);
  const Vector year_draws = year_steps.draw(engine);
  const Vector base_draws = base_steps.draw(engine);
  Vector v_year(static_cast<std::size_t>(y.n_all));
  Vector v_base(static_cast<std::size_t>(y.n_all));
  for (int i = 0; i < y.n_all; ++i) {
    v_year[i] = design_row_product(y.all_x_row(i).data(), y.kx, y.all_probabilities[i],
                                   std::span<const double>(t.b_year.data(), d));
    v_base[i] = design_row_product(y.all_x_row(i).data(), y.kx, y.all_probabilities[i],
                                   std::span<const double>(t.b_base.data(), d));
  }
  const std::array<double, 3> still =
      level_differences(y, year_steps.moved(year_draws, 0.0), base_steps.moved(base_draws, 0.0),
                        b.K, v_year, v_base, nullptr);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(still[k], c.at_fit[k]) << k;
  EXPECT_NEAR(extrapolated_bias(still[0], still[0], still[0]), 0.0, 1e-12 * std::fabs(still[0]));
}

}  // namespace
