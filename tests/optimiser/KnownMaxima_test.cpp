// Smooth functions with a known maximum, each run through MaxBFGS with its analytic gradient and
// with the numerical default gradient.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "TestProblem.h"

namespace {

// Weighted-free logistic log-likelihood of a small non-separable sample,
// F(b) = sum_i y_i (b0 + b1 x_i) - log(1 + exp(b0 + b1 x_i)).
const Vector kX = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0};
const Vector kY = {0, 0, 1, 0, 1, 0, 1, 1};

double log_likelihood(std::span<const double> b) {
  double sum = 0.0;
  for (std::size_t i = 0; i < kX.size(); ++i) {
    const double eta = b[0] + b[1] * kX[i];
    sum += kY[i] * eta - std::log(1.0 + std::exp(eta));
  }
  return sum;
}

Vector score(std::span<const double> b) {
  Vector g = {0.0, 0.0};
  for (std::size_t i = 0; i < kX.size(); ++i) {
    const double p = 1.0 / (1.0 + std::exp(-(b[0] + b[1] * kX[i])));
    g[0] += kY[i] - p;
    g[1] += (kY[i] - p) * kX[i];
  }
  return g;
}

// The maximum likelihood estimate by Newton's method, independent of the optimiser.
Vector newton_logit() {
  Vector b = {0.0, 0.0};
  for (int it = 0; it < 50; ++it) {
    double i00 = 0, i01 = 0, i11 = 0;
    for (std::size_t i = 0; i < kX.size(); ++i) {
      const double p = 1.0 / (1.0 + std::exp(-(b[0] + b[1] * kX[i])));
      const double w = p * (1 - p);
      i00 += w;
      i01 += w * kX[i];
      i11 += w * kX[i] * kX[i];
    }
    const Vector g = score(b);
    const double det = i00 * i11 - i01 * i01;
    b[0] += (i11 * g[0] - i01 * g[1]) / det;
    b[1] += (-i01 * g[0] + i00 * g[1]) / det;
  }
  return b;
}

// F = -(100 (x1 - x0^2)^2 + (1 - x0)^2): the negative Rosenbrock function, maximum 0 at (1, 1).
double neg_rosenbrock(std::span<const double> x) {
  const double r = x[1] - x[0] * x[0];
  return -(100 * r * r + (1 - x[0]) * (1 - x[0]));
}

Vector neg_rosenbrock_gradient(std::span<const double> x) {
  const double r = x[1] - x[0] * x[0];
  return {400 * x[0] * r + 2 * (1 - x[0]), -200 * r};
}

struct KnownProblem {
  const char* name;
  TestProblem::Fn fn;
  TestProblem::Grad grad;  // empty: numerical default
  Vector start;
  Vector optimum;
  double tolerance;  // on each coordinate
  friend void PrintTo(const KnownProblem& c, std::ostream* os) { *os << c.name; }
};

class KnownMaximum : public ::testing::TestWithParam<KnownProblem> {};

TEST_P(KnownMaximum, IsFoundWithStrongConvergence) {
  const KnownProblem& c = GetParam();
  TestProblem p(static_cast<int>(c.start.size()), c.fn, c.grad);
  p.Set_Print(0);
  const Vector result = p.MaxBFGS(c.start);
  EXPECT_EQ(p.Status(), StrongConvergence);
  ASSERT_EQ(result.size(), c.optimum.size());
  for (std::size_t i = 0; i < result.size(); ++i) EXPECT_NEAR(result[i], c.optimum[i], c.tolerance);
}

// The strong test bounds the scaled gradient by 1e-4; near these maxima the inverse negative
// Hessians are of order 1, which puts the coordinates within about 1e-3.
INSTANTIATE_TEST_SUITE_P(
    Problems, KnownMaximum,
    ::testing::Values(
        KnownProblem{"LogitAnalytic", log_likelihood, score, {0.0, 0.0}, newton_logit(), 1e-3},
        KnownProblem{"LogitNumerical", log_likelihood, nullptr, {0.0, 0.0}, newton_logit(), 1e-3},
        KnownProblem{"RosenbrockAnalytic",
                     neg_rosenbrock,
                     neg_rosenbrock_gradient,
                     {-1.2, 1.0},
                     {1.0, 1.0},
                     1e-3},
        KnownProblem{
            "RosenbrockNumerical", neg_rosenbrock, nullptr, {-1.2, 1.0}, {1.0, 1.0}, 1e-3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KnownMaximum, TighterToleranceGetsCloser) {
  TestProblem p(2, log_likelihood, score);
  p.Set_Print(0);
  p.Set_MaxControl(1e-10, 5e-10);
  const Vector result = p.MaxBFGS(Vector{0.0, 0.0});
  const Vector expected = newton_logit();
  EXPECT_EQ(p.Status(), StrongConvergence);
  EXPECT_NEAR(result[0], expected[0], 1e-8);
  EXPECT_NEAR(result[1], expected[1], 1e-8);
}

}  // namespace
