// The step-halving line search and the convergence tests of Maximize.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "TestProblem.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// F(x) = -(x - 0.3)^2, undefined at `hole` (NaN: nowhere).
TestProblem parabola(double hole = kNaN) {
  return TestProblem(1, [hole](std::span<const double> x) {
    if (x[0] == hole) throw undefined();
    return -(x[0] - 0.3) * (x[0] - 0.3);
  });
}

double parabola_at(double x) { return -(x - 0.3) * (x - 0.3); }

std::vector<double> first_coordinates(const std::vector<Vector>& points) {
  std::vector<double> out;
  for (const Vector& v : points) out.push_back(v[0]);
  return out;
}

// From x_old = 0 along d = 1 with lambda = 1 (x = 1 on entry) and f_old = F(0) = -0.09.
struct SearchCase {
  const char* name;
  double hole;
  std::vector<double> points;
  double x;
  double lambda;
  friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class LineSearchImproves : public ::testing::TestWithParam<SearchCase> {};

TEST_P(LineSearchImproves, AcceptsTheRefinedPoint) {
  const SearchCase& c = GetParam();
  TestProblem p = parabola(c.hole);
  const double d[] = {1.0};
  const double g_old[] = {0.6};
  p.place({1.0}, parabola_at(1.0), 1.0);
  p.fLineSearch(d, parabola_at(0.0), g_old);
  EXPECT_EQ(first_coordinates(p.points('F')), c.points);
  EXPECT_EQ(p.point(), Vector{c.x});
  EXPECT_EQ(p.value(), parabola_at(c.x));
  EXPECT_EQ(p.step_length(), c.lambda);
}

INSTANTIATE_TEST_SUITE_P(
    Parabola, LineSearchImproves,
    ::testing::Values(
        // 0.5 improves on F(0), 0.25 improves further (x moves there), 0.125 does not.
        SearchCase{"Refines", kNaN, {0.5, 0.25, 0.125}, 0.25, 0.25},
        // A failure inside the refinement keeps the point reached so far.
        SearchCase{"FailureEndsRefinement", 0.125, {0.5, 0.25, 0.125}, 0.25, 0.25},
        // A failure at the first refinement point gives up 0.5 and halving goes on from x.
        SearchCase{
            "FailureAtFirstRefinement", 0.25, {0.5, 0.25, 0.25, 0.125, 0.0625}, 0.125, 0.125}),
    [](const auto& info) { return std::string(info.param.name); });

struct NoImprovementCase {
  const char* name;
  double lambda;
  bool raises;  // Function raises at every trial point instead of returning a worse value
  std::size_t evaluations;
  friend void PrintTo(const NoImprovementCase& c, std::ostream* os) { *os << c.name; }
};

class LineSearchFails : public ::testing::TestWithParam<NoImprovementCase> {};

TEST_P(LineSearchFails, RestoresTheStartAfterHalvingBelowTheMinimumStep) {
  const NoImprovementCase& c = GetParam();
  // F = -x^2 never rises above F(0) = 0 along d = 1 from 0.
  TestProblem p(1, [&c](std::span<const double> x) {
    if (c.raises) throw undefined();
    return -x[0] * x[0];
  });
  const double d[] = {1.0};
  const double g_old[] = {0.0};
  p.place({c.lambda}, -c.lambda * c.lambda, c.lambda);
  try {
    p.fLineSearch(d, 0.0, g_old);
    FAIL() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "Line search failed");
  }
  EXPECT_EQ(p.points('F').size(), c.evaluations);
  EXPECT_NEAR(p.point()[0], 0.0, 1e-20);
  EXPECT_EQ(p.value(), 0.0);
  EXPECT_EQ(p.step_length(), c.lambda * std::ldexp(1.0, -static_cast<int>(c.evaluations)));
}

INSTANTIATE_TEST_SUITE_P(
    Halving, LineSearchFails,
    ::testing::Values(NoImprovementCase{"FromOne", 1.0, false, 47},
                      NoImprovementCase{"FromOneFunctionRaising", 1.0, true, 47},
                      NoImprovementCase{"FromSmallestTrialLength", 1e-6, false, 27}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineSearch, FromOneEndsExactlyAtTheStart) {
  TestProblem p(1, [](std::span<const double> x) { return -x[0] * x[0]; });
  const double d[] = {1.0};
  p.place({1.0}, -1.0, 1.0);
  EXPECT_THROW(p.fLineSearch(d, 0.0, d), RuntimeException);
  EXPECT_EQ(p.point(), Vector{0.0});  // 1 - 1/2 - ... - 2^-47 - 2^-47 is exact
}

// Convergence tests for n = 2 at x = (0, 2): scale = (1, 1/4 + 2) = (1, 2.25), tol = 1e-4.
struct TestCase {
  const char* name;
  Vector g;
  Vector s;
  bool strong;
  bool weak;
  friend void PrintTo(const TestCase& c, std::ostream* os) { *os << c.name; }
};

class ConvergenceTest : public ::testing::TestWithParam<TestCase> {};

TEST_P(ConvergenceTest, ScaledGradientAndStep) {
  const TestCase& c = GetParam();
  TestProblem two(2, [](std::span<const double>) { return 0.0; });
  const Vector x = {0.0, 2.0};
  EXPECT_EQ(two.fIsStrongConvergence(x.data(), c.g.data(), c.s.data(), 1e-4), c.strong);
  EXPECT_EQ(two.fIsWeakConvergence(x.data(), c.g.data(), 1e-4), c.weak);
}

INSTANTIATE_TEST_SUITE_P(
    Scale, ConvergenceTest,
    ::testing::Values(
        // Scaled gradients 5e-5 and 9e-5, relative steps 5e-4 and about 8.9e-4.
        TestCase{"BothPass", {5e-5, 4e-5}, {5e-4, 2e-3}, true, true},
        TestCase{"StepTooLarge", {5e-5, 4e-5}, {2e-3, 2e-3}, false, true},
        // 5e-5 * 2.25 > 1e-4: the scale of a non-zero parameter enlarges its gradient.
        TestCase{"ScaledGradientTooLarge", {5e-5, 5e-5}, {0.0, 0.0}, false, false},
        TestCase{"GradientAtTheBound", {1e-4, 0.0}, {0.0, 0.0}, true, true},
        TestCase{"NaNGradientPasses", {kNaN, kNaN}, {0.0, 0.0}, true, true},
        TestCase{"NaNStepPasses", {0.0, 0.0}, {kNaN, kNaN}, true, true},
        TestCase{"NaNDoesNotHideALaterFailure", {kNaN, 1.0}, {0.0, 0.0}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConvergenceTests, ScaleUsesOneOverNSquared) {
  // n = 3, x_0 = 1: scale 1/9 + 1, so g_0 = 9e-5 gives 1e-4 (passes) and 9.1e-5 does not.
  TestProblem three(3, [](std::span<const double>) { return 0.0; });
  const Vector x = {1.0, 0.0, 0.0};
  const Vector pass = {9e-5, 0.0, 0.0};
  const Vector fail = {9.1e-5, 0.0, 0.0};
  EXPECT_TRUE(three.fIsWeakConvergence(x.data(), pass.data(), 1.0001e-4));
  EXPECT_FALSE(three.fIsWeakConvergence(x.data(), fail.data(), 1.0001e-4));
  // A NaN parameter has a NaN scale: both comparisons pass.
  const Vector nan_x = {kNaN, 0.0, 0.0};
  const Vector big = {1.0, 0.0, 0.0};
  EXPECT_TRUE(three.fIsStrongConvergence(nan_x.data(), big.data(), big.data(), 1e-4));
}

TEST(ConvergenceTests, NoParametersPass) {
  TestProblem none(0, [](std::span<const double>) { return 0.0; });
  EXPECT_TRUE(none.fIsStrongConvergence(nullptr, nullptr, nullptr, 0.0));
  EXPECT_TRUE(none.fIsWeakConvergence(nullptr, nullptr, 0.0));
}

TEST(ConvergenceTests, OutcomeCode) {
  const TestProblem p = parabola();
  for (bool at_limit : {false, true}) {
    EXPECT_EQ(p.iConvergenceCode(true, true, at_limit), StrongConvergence);
    EXPECT_EQ(p.iConvergenceCode(false, true, at_limit), MaxIterations);
    EXPECT_EQ(p.iConvergenceCode(true, false, at_limit), WeakConvergence);
    EXPECT_EQ(p.iConvergenceCode(false, false, at_limit), NoImprovement);
  }
}

}  // namespace
