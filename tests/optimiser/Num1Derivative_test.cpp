// The numerical default gradient of Maximize: step sizes, central differences, one-sided
// fallbacks with their exact evaluation sequence, failures and the restoration of p.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "TestProblem.h"
#include "support/CaseName.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StepCase {
  const char* name;
  double x;
  double h;
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class DifferenceStep : public ::testing::TestWithParam<StepCase> {};

TEST_P(DifferenceStep, RelativeStepWithAFloor) {
  const TestProblem p(1, [](std::span<const double>) { return 0.0; });
  // Exact equality is possible because the expected values are written with the same operations,
  // (|x| + 1e-8) * 1e-8, and so round the same way.
  EXPECT_EQ(p.dFiniteDiff1(GetParam().x), GetParam().h);
}

// The step is the larger of the relative value and 5e-6, and the two meet near |x| = 500. At -499
// the relative value is about 4.99e-6 and the floor wins; at 600 it is about 6e-6 and replaces the
// floor.
INSTANTIATE_TEST_SUITE_P(
    Values, DifferenceStep,
    ::testing::Values(StepCase{"at 0 the floor", 0.0, 5e-6},
                      StepCase{"small x the floor", 3.0, 5e-6},
                      StepCase{"negative x the floor", -499.0, 5e-6},
                      StepCase{"large x relative", 1000.0, (1000.0 + 1e-8) * 1e-8},
                      StepCase{"large negative x relative", -1000.0, (1000.0 + 1e-8) * 1e-8},
                      StepCase{"just above the floor", 600.0, (600.0 + 1e-8) * 1e-8}),
    case_name);

TEST(DifferenceStep, NotANumberGivesNotANumber) {
  const TestProblem p(1, [](std::span<const double>) { return 0.0; });
  // Comparisons with NaN are false, so a maximum with its operands the wrong way round would
  // return the floor and hide the bad parameter.
  EXPECT_TRUE(std::isnan(p.dFiniteDiff1(kNaN)));
  EXPECT_NEAR(p.dFiniteDiff1(1000.0), 1.00000000001e-5, 1e-20);
}

TEST(Num1Derivative, CentralDifferenceFromTwoEvaluations) {
  TestProblem p(1, [](std::span<const double> x) { return x[0] * x[0]; });
  Vector at = {3.0};
  const Vector g = p.Num1Derivative(at);
  const double h = 5e-6;
  // The upper point comes first. Swapping the two evaluations would leave the derivative unchanged
  // but break the recorded order.
  EXPECT_EQ(p.points('F'), (std::vector<Vector>{{3.0 + h}, {3.0 - h}}));
  // The expected value repeats the rounding of the quotient, including the divisor h + h, so it
  // can be compared exactly. The next check confirms that it is close to the true derivative 2 * 3
  // = 6.
  EXPECT_EQ(g[0], ((3.0 + h) * (3.0 + h) - (3.0 - h) * (3.0 - h)) / (h + h));
  EXPECT_NEAR(g[0], 6.0, 1e-6);
}

// F = exp(p_0) at p_0 = 0 with h = 5e-6, undefined where `undefined` holds.
struct FallbackCase {
  const char* name;
  std::function<bool(double)> undefined;
  std::vector<double> points;
  double derivative;
  friend void PrintTo(const FallbackCase& c, std::ostream* os) { *os << c.name; }
};

const double kH = 5e-6;

class OneSidedFallback : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(OneSidedFallback, EvaluationSequenceAndValue) {
  const FallbackCase& c = GetParam();
  TestProblem p(1, [&c](std::span<const double> x) {
    // Two different things share a name here: c.undefined is the predicate of the case, while
    // undefined() builds the exception from TestProblem.h.
    if (c.undefined(x[0])) throw undefined();
    return std::exp(x[0]);
  });
  Vector at = {0.0};
  const Vector g = p.Num1Derivative(at);
  std::vector<double> got;
  // Evaluations that threw are in this list too, because TestProblem::Function records the point
  // before it calls the function.
  for (const Vector& v : p.points('F')) got.push_back(v[0]);
  EXPECT_EQ(got, c.points);
  EXPECT_EQ(g[0], c.derivative);
  EXPECT_EQ(at, Vector{0.0});
}

// Both sides are tried before the centre, even when the first one fails. With x < 0 undefined, the
// sequence is h, -h, 0 and the quotient divides by h, not by 2h. The names are already valid test
// names, so they are used unchanged.
INSTANTIATE_TEST_SUITE_P(
    ExpAtZero, OneSidedFallback,
    ::testing::Values(
        FallbackCase{
            "Forward", [](double x) { return x < 0; }, {kH, -kH, 0.0}, (std::exp(kH) - 1.0) / kH},
        FallbackCase{
            "Backward", [](double x) { return x > 0; }, {kH, -kH, 0.0}, (1.0 - std::exp(-kH)) / kH},
        // The centre is not evaluated by a central difference.
        FallbackCase{"UndefinedAtTheCentreOnly",
                     [](double x) { return x == 0; },
                     {kH, -kH},
                     (std::exp(kH) - std::exp(-kH)) / (kH + kH)}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
  const char* name;
  std::function<bool(double)> undefined;
  std::size_t evaluations;
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

class DerivativeFails : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DerivativeFails, RaisesAndLeavesPAsItWas) {
  const FailureCase& c = GetParam();
  // Two parameters: the failure in the first stops before the second is handled.
  TestProblem p(2, [&c](std::span<const double> x) {
    if (c.undefined(x[0])) throw undefined();
    return x[0] + x[1];
  });
  Vector at = {0.0, 1.0};
  try {
    p.Num1Derivative(at);
    // FAIL returns from the test body, so the checks below run only when the exception was raised.
    FAIL() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "Unable to evaluate numerical derivative");
  }
  EXPECT_EQ(p.points('F').size(), c.evaluations);
  // The failing evaluation happens while a parameter is displaced, so the original value has to be
  // put back on the exception path as well.
  EXPECT_EQ(at, (Vector{0.0, 1.0}));
}

// With both sides undefined there is nothing to pair with the centre, so it stops after 2
// evaluations. With one usable side the centre is tried as a third and fails. Handling the second
// parameter would raise these counts.
INSTANTIATE_TEST_SUITE_P(
    FirstParameter, DerivativeFails,
    ::testing::Values(FailureCase{"BothSides", [](double x) { return x != 0; }, 2},
                      // Backward branch: x - h works, the centre does not.
                      FailureCase{"CentreOfBackwardDifference", [](double x) { return x >= 0; }, 3},
                      FailureCase{"CentreOfForwardDifference", [](double x) { return x <= 0; }, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Num1Derivative, OneParameterAtATimeAndPRestoredExactly) {
  // Values for which x + h - h is not x in floating point.
  const Vector start = {0.1, -7.3, 1234.5678, 1e-300};
  TestProblem p(
      4, [](std::span<const double> x) { return x[0] * x[1] + x[2] * 1e-3 + std::sin(x[3]); });
  Vector at = start;
  const Vector g = p.Num1Derivative(at);
  EXPECT_EQ(at, start);
  const std::vector<Vector> points = p.points('F');
  // Two evaluations for each of four parameters. The assertion stops the test here on a mismatch,
  // which keeps the index k / 2 below within `start`.
  ASSERT_EQ(points.size(), 8u);
  for (std::size_t k = 0; k < points.size(); ++k) {
    const std::size_t i = k / 2;
    const double h = p.dFiniteDiff1(start[i]);
    Vector expected = start;
    // Even evaluations are the upper points and odd ones the lower: k = 5 is parameter 2 at
    // start[2] - h. Comparing the whole vector also shows that the other parameters sit at their
    // exact starting values.
    expected[i] = k % 2 == 0 ? start[i] + h : start[i] - h;
    EXPECT_EQ(points[k], expected) << "evaluation " << k;
  }
  // The analytic derivatives are x_1, x_0, 1e-3 and cos(x_3), the last being 1 at 1e-300.
  EXPECT_NEAR(g[0], -7.3, 1e-8);
  EXPECT_NEAR(g[1], 0.1, 1e-8);
  EXPECT_NEAR(g[2], 1e-3, 1e-8);
  EXPECT_NEAR(g[3], 1.0, 1e-8);
}

TEST(Num1Derivative, IsTheDefaultGradient) {
  TestProblem p(1, [](std::span<const double> x) { return x[0] * x[0] * x[0]; });
  const Vector at = {2.0};
  // Num1Derivative displaces its argument in place, so it works on a copy and `at` can stay const.
  const Vector expected = [&] {
    Vector copy = at;
    return p.Num1Derivative(copy);
  }();
  p.calls.clear();
  p.Function(at);  // the contract check of the test class wants F at the point first
  // No gradient was given, so TestProblem::dFunction passes the call on to Maximize::dFunction.
  // The result has to equal the direct call bit for bit.
  EXPECT_EQ(p.dFunction(at), expected);
  EXPECT_EQ(at, Vector{2.0});
}

}  // namespace
