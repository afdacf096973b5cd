// The BFGS iterations of Maximize::MaxBFGS: known-answer runs, the outcome codes, the iteration
// limit, failures of Function and dFunction, the restart along the gradient, the trial step
// length and the curvature update.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "TestProblem.h"
#include "support/CaseName.h"

namespace {

const Vector kM = {1.5, -2.0};
const Vector kOrigin = {0.0, 0.0};

Matrix diagonal(int size, double value) {
  Matrix m(size, size);
  for (int i = 0; i < size; ++i) m(i, i) = value;
  return m;
}

// Header lines of the reports in a monitor transcript ("Starting values", "Position after ...").
std::vector<std::string> report_headers(const std::string& text) {
  std::vector<std::string> headers;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "Starting values" || line.rfind("Position after ", 0) == 0) headers.push_back(line);
  }
  return headers;
}

TEST(MaxBFGS, QuadraticConvergesInTwoIterations) {
  TestProblem p = quadratic(kM);
  std::ostringstream out;
  p.Set_Output(out);
  p.Set_Print(1);
  const Vector result = p.MaxBFGS(kOrigin);

  EXPECT_EQ(p.Status(), StrongConvergence);
  EXPECT_EQ(p.Iterations(), 2);
  EXPECT_EQ(result, kM);
  // No line search: one Function and one gradient evaluation per iteration.
  EXPECT_EQ(p.points('F'), (std::vector<Vector>{kOrigin, kM, kM}));
  EXPECT_EQ(p.points('G').size(), 3u);
  EXPECT_EQ(report_headers(out.str()),
            (std::vector<std::string>{"Starting values", "Position after 1 BFGS iterations",
                                      "Position after 2 BFGS iterations"}));
  EXPECT_NE(out.str().find("Position after 2 BFGS iterations\nStatus: Strong convergence\n"),
            std::string::npos);
}

struct LimitCase {
  const char* name;
  Vector start;
  int limit;
  RetVal status;
  int iterations;
  friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class IterationLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(IterationLimit, OutcomeAtOrBeforeTheLimit) {
  const LimitCase& c = GetParam();
  TestProblem p = quadratic(kM);
  p.Set_Print(0);
  p.Set_s_mxIter(c.limit);
  p.MaxBFGS(c.start);
  EXPECT_EQ(p.Status(), c.status);
  EXPECT_EQ(p.Iterations(), c.iterations);
  if (c.limit == 0) {
    EXPECT_EQ(p.calls.size(), 2u);  // F and gradient at the start only
  }
}

INSTANTIATE_TEST_SUITE_P(
    Quadratic, IterationLimit,
    ::testing::Values(
        // Strong test fails at the start, weak test (gradient (1.5, -2)) fails too.
        LimitCase{"LimitZeroFarFromMaximum", kOrigin, 0, MaxIterations, 0},
        // Starting at the maximum: strong passes, then the weak test at the limit replaces it.
        LimitCase{"LimitZeroAtMaximum", kM, 0, WeakConvergence, 0},
        // Iteration 1 reaches m but fails the strong test on its step; g = 0 passes the weak test.
        LimitCase{"WeakTestAtLimitAfterFailedStrongTest", kOrigin, 1, WeakConvergence, 1},
        // Strong convergence in the iteration that equals the limit.
        LimitCase{"StrongConvergenceAtLimitIsWeak", kOrigin, 2, WeakConvergence, 2},
        LimitCase{"StrongConvergenceBeforeLimit", kOrigin, 3, StrongConvergence, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MaxBFGS, MaxIterationsWhenNeitherTestPassesAtTheLimit) {
  // F = -(x0 - 1)^2 - 10 (x1 - x0^2)^2 needs more than three iterations from (-1, 2).
  TestProblem p(
      2,
      [](std::span<const double> x) {
        return -(x[0] - 1) * (x[0] - 1) - 10 * (x[1] - x[0] * x[0]) * (x[1] - x[0] * x[0]);
      },
      [](std::span<const double> x) {
        const double r = x[1] - x[0] * x[0];
        return Vector{-2 * (x[0] - 1) + 40 * x[0] * r, -20 * r};
      });
  p.Set_Print(0);
  p.Set_s_mxIter(3);
  p.MaxBFGS(Vector{-1.0, 2.0});
  EXPECT_EQ(p.Status(), MaxIterations);
  EXPECT_EQ(p.Iterations(), 3);
}

TEST(MaxBFGS, FunctionFailingAtStartRaisesAndPrintsNothing) {
  TestProblem p(2, [](std::span<const double>) -> double { throw undefined(); });
  std::ostringstream out;
  p.Set_Output(out);
  p.Set_Print(1);
  try {
    p.MaxBFGS(kOrigin);
    FAIL() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "MaxBFGS(): function evaluation failed at starting values");
  }
  EXPECT_EQ(out.str(), "");
  EXPECT_TRUE(p.points('G').empty());
}

TEST(MaxBFGS, FunctionFailingEverywhereButTheStartEndsWithNoImprovement) {
  TestProblem exact = quadratic(kM);
  TestProblem p(
      2,
      [&](std::span<const double> x) {
        if (Vector(x.begin(), x.end()) != kOrigin) throw undefined();
        return exact.Function(x);
      },
      [&](std::span<const double> x) { return exact.dFunction(x); });
  std::ostringstream out;
  p.Set_Output(out);
  p.Set_Print(1);
  const Vector result = p.MaxBFGS(kOrigin);

  EXPECT_EQ(p.Status(), NoImprovement);
  EXPECT_EQ(p.Iterations(), 2);
  EXPECT_EQ(result, kOrigin);
  // Start, then per iteration a trial point and 47 halvings; the gradient only at the start.
  EXPECT_EQ(p.points('F').size(), 1u + 48u + 48u);
  EXPECT_EQ(p.points('G').size(), 1u);
  // Iteration 1 is cut short by its failed search and reports nothing.
  EXPECT_EQ(report_headers(out.str()),
            (std::vector<std::string>{"Starting values", "Position after 2 BFGS iterations"}));
  EXPECT_NE(out.str().find("Status: No convergence (no improvement in line search)\n"),
            std::string::npos);
}

// H = -I points downhill: the first line search fails, the run restarts along the gradient with
// H unchanged, and reaches m in the next iteration.
TEST(MaxBFGS, FailedLineSearchRestartsAlongTheGradient) {
  TestProblem p = quadratic(kM);
  std::ostringstream out;
  p.Set_Output(out);
  p.Set_MinvHess(diagonal(2, -1.0));
  const Vector result = p.MaxBFGS(kOrigin);

  EXPECT_EQ(p.Status(), StrongConvergence);
  EXPECT_EQ(p.Iterations(), 3);
  EXPECT_EQ(result, kM);
  const std::vector<Vector> f_points = p.points('F');
  ASSERT_EQ(f_points.size(), 1u + 48u + 1u + 1u);
  EXPECT_EQ(f_points[1], (Vector{-1.5, 2.0}));  // x0 + H g
  EXPECT_EQ(f_points[49], kM);                  // x0 + g after the restart
  EXPECT_EQ(p.points('G').size(), 3u);
  EXPECT_EQ(report_headers(out.str()),
            (std::vector<std::string>{"Starting values", "Position after 2 BFGS iterations",
                                      "Position after 3 BFGS iterations"}));
}

TEST(MaxBFGS, RestartInTheLimitIterationRunsOnePastTheLimit) {
  TestProblem p = quadratic(kM);
  p.Set_Print(0);
  p.Set_s_mxIter(1);
  p.Set_MinvHess(diagonal(2, -1.0));
  p.MaxBFGS(kOrigin);

  EXPECT_EQ(p.Iterations(), 2);
  // The counter is past the limit, so the weak test (which g = 0 would pass) is not made.
  EXPECT_EQ(p.Status(), MaxIterations);
  // The restart kept H = -I; the update of iteration 2 with s = y = g0 = (1.5, -2) and
  // Hy = -g0 has c = 0 and adds 2 g0 g0' / (g0'g0).
  const Matrix& H = p.inverse_hessian();
  const double gg = 1.5 * 1.5 + 2.0 * 2.0;
  EXPECT_NEAR(H(0, 0), -1.0 + 2 * 1.5 * 1.5 / gg, 1e-15);
  EXPECT_NEAR(H(0, 1), 2 * 1.5 * -2.0 / gg, 1e-15);
  EXPECT_NEAR(H(1, 1), -1.0 + 2 * 2.0 * 2.0 / gg, 1e-15);
  EXPECT_EQ(H(0, 1), H(1, 0));
}

// Why the trial point of iteration 1 goes to the line search, and the Function points that follow
// (iteration limit 1, one parameter, F = -a/2 (x - m)^2 with gradient a (m - x)).
struct RejectionCase {
  const char* name;
  double a;
  double m;
  double start_h;       // the given starting matrix (1 x 1)
  double undefined_at;  // Function raises there (NaN: nowhere)
  bool nan_instead;     // ... or returns NaN there instead
  std::vector<double> f_points;
  friend void PrintTo(const RejectionCase& c, std::ostream* os) { *os << c.name; }
};

class TrialPointRejection : public ::testing::TestWithParam<RejectionCase> {};

TEST_P(TrialPointRejection, LineSearchAndExtraEvaluation) {
  const RejectionCase& c = GetParam();
  TestProblem p(
      1,
      [&c](std::span<const double> x) {
        if (x[0] == c.undefined_at) {
          if (!c.nan_instead) throw undefined();
          return std::numeric_limits<double>::quiet_NaN();
        }
        return -(c.a / 2) * (x[0] - c.m) * (x[0] - c.m);
      },
      [&c](std::span<const double> x) { return Vector{c.a * (c.m - x[0])}; });
  p.Set_Print(0);
  p.Set_s_mxIter(1);
  p.Set_MinvHess(Matrix(1, 1, c.start_h));
  p.MaxBFGS(Vector{0.0});
  std::vector<double> got;
  for (const Vector& v : p.points('F')) got.push_back(v[0]);
  EXPECT_EQ(got, c.f_points);
}

constexpr double kNowhere = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Reasons, TrialPointRejection,
    ::testing::Values(
        RejectionCase{"Accepted", 1.0, 1.0, 1.0, kNowhere, false, {0.0, 1.0}},
        // F(3) < F(0): halving to 1.5 improves, 0.75 improves further, 0.375 does not.
        RejectionCase{"Worse", 1.0, 1.0, 3.0, kNowhere, false, {0.0, 3.0, 1.5, 0.75, 0.375, 0.75}},
        RejectionCase{"Failed", 1.0, 1.0, 1.0, 1.0, false, {0.0, 1.0, 0.5, 0.25, 0.5}},
        RejectionCase{"NotANumber", 1.0, 1.0, 1.0, 1.0, true, {0.0, 1.0, 0.5, 0.25, 0.5}},
        // lambda |d| = 1000 > 10 (0.1 + |g|) = 11 although F(1000) is the maximum.
        RejectionCase{
            "TooLong", 1e-3, 1000.0, 1000.0, kNowhere, false, {0.0, 1000.0, 500.0, 250.0, 500.0}}),
    [](const auto& info) { return std::string(info.param.name); });

// F = -1/2 (x - 1)^2, undefined at the first trial point and the first four halvings. The line
// search accepts 1/32 < 0.1, so the next trial length is max(1/32, 0.1) = 0.1, halved to 0.05
// because 1/32 < 0.1/2. Iteration 2 accepts that shorter trial point without a line search, and
// its curvature update uses the unscaled direction: in one dimension H becomes s/y = d / (0.05 d').
TEST(MaxBFGS, TrialStepLengthAfterAFailedTrialPoint) {
  const std::vector<double> holes = {1.0, 0.5, 0.25, 0.125, 0.0625};
  TestProblem p(
      1,
      [&](std::span<const double> x) {
        for (double hole : holes)
          if (x[0] == hole) throw undefined();
        return -0.5 * (x[0] - 1.0) * (x[0] - 1.0);
      },
      [](std::span<const double> x) { return Vector{1.0 - x[0]}; });
  p.Set_Print(0);
  p.Set_s_mxIter(2);
  p.MaxBFGS(Vector{0.0});

  const double x1 = 0.03125;
  const double d1 = 1.0 - x1;  // H stays 1 after iteration 1 (s = y)
  const double x2 = x1 + 0.05 * d1;
  std::vector<double> got;
  for (const Vector& v : p.points('F')) got.push_back(v[0]);
  EXPECT_EQ(got, (std::vector<double>{0.0, 1.0, 0.5, 0.25, 0.125, 0.0625, x1, 0.015625, x1, x2}));
  const double y2 = d1 - (1.0 - x2);
  EXPECT_NEAR(p.inverse_hessian()(0, 0), d1 / y2, 1e-9 * (d1 / y2));
}

struct TrialLengthCase {
  const char* name;
  double lambda;
  double trial;
  double next;
  friend void PrintTo(const TrialLengthCase& c, std::ostream* os) { *os << c.name; }
};

class TrialStepLength : public ::testing::TestWithParam<TrialLengthCase> {};

TEST_P(TrialStepLength, FollowsTheAcceptedStep) {
  const TrialLengthCase& c = GetParam();
  EXPECT_EQ(TestProblem::next_trial_step_length(c.lambda, c.trial), c.next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrialStepLength,
    ::testing::Values(TrialLengthCase{"doubled, capped at 1", 1.0, 1.0, 1.0},
                      TrialLengthCase{"accepted trial doubled", 0.25, 0.25, 0.5},
                      TrialLengthCase{"longer than the trial", 0.75, 0.5, 1.0},
                      TrialLengthCase{"trial of 1 not halved", 0.125, 1.0, 1.0},
                      TrialLengthCase{"exactly half unchanged", 0.25, 0.5, 0.5},
                      TrialLengthCase{"below half halved", 0.125, 0.5, 0.25},
                      TrialLengthCase{"halved, floored at 1e-6", 1e-9, 1.5e-6, 1e-6}),
    case_name);

// Iteration 0 judges the step by the first direction d = H g: the same small gradient (it passes
// the gradient part of the strong test) ends the run at once when H = I makes d short, and does
// not end it when H = 1000 I makes d long; then the first step is taken along that d, where F is
// evaluated next.
TEST(MaxBFGS, FirstStrongTestUsesTheFirstDirection) {
  TestProblem short_direction = quadratic({5e-5, 0.0});
  short_direction.Set_Print(0);
  short_direction.MaxBFGS(kOrigin);
  EXPECT_EQ(short_direction.Iterations(), 0);
  EXPECT_EQ(short_direction.Status(), StrongConvergence);

  TestProblem long_direction = quadratic({5e-5, 0.0});
  long_direction.Set_Print(0);
  long_direction.Set_MinvHess(diagonal(2, 1000.0));
  long_direction.MaxBFGS(kOrigin);
  EXPECT_GT(long_direction.Iterations(), 0);
  const std::vector<Vector> points = long_direction.points('F');
  ASSERT_GE(points.size(), 2u);
  EXPECT_EQ(points[1], (Vector{1000.0 * 5e-5, 0.0}));
}

// F = 1/2 x^2 + x is convex: s'y < 0 after the first step, H is reset to I and the next direction
// is the gradient itself.
TEST(MaxBFGS, NegativeCurvatureResetsToIdentity) {
  TestProblem p(
      1, [](std::span<const double> x) { return 0.5 * x[0] * x[0] + x[0]; },
      [](std::span<const double> x) { return Vector{x[0] + 1.0}; });
  p.Set_Print(0);
  p.Set_s_mxIter(2);
  p.Set_MinvHess(Matrix(1, 1, 5.0));
  p.MaxBFGS(Vector{0.0});
  EXPECT_EQ(p.points('F'), (std::vector<Vector>{{0.0}, {5.0}, {11.0}}));
  EXPECT_EQ(p.inverse_hessian(), Matrix(1, 1, 1.0));
}

// The update keeps H symmetric and satisfies the secant condition H y = s.
TEST(MaxBFGS, CurvatureUpdateIsSymmetricAndSatisfiesTheSecantCondition) {
  // F = -1/2 x'Ax + b'x with A = [[4, 1], [1, 3]]; one iteration from 0 without a line search.
  const auto gradient = [](std::span<const double> x) {
    return Vector{1.0 - (4 * x[0] + x[1]), 1.0 - (x[0] + 3 * x[1])};
  };
  TestProblem p(
      2,
      [](std::span<const double> x) {
        return -0.5 * (4 * x[0] * x[0] + 2 * x[0] * x[1] + 3 * x[1] * x[1]) + x[0] + x[1];
      },
      gradient);
  p.Set_Print(0);
  p.Set_s_mxIter(1);
  p.Set_MinvHess(diagonal(2, 0.2));
  const Vector x1 = p.MaxBFGS(kOrigin);

  const Vector g0 = gradient(kOrigin);
  const Vector g1 = gradient(x1);
  const Vector y = {g0[0] - g1[0], g0[1] - g1[1]};
  const Matrix& H = p.inverse_hessian();
  EXPECT_EQ(H(0, 1), H(1, 0));
  EXPECT_NEAR(H(0, 0) * y[0] + H(0, 1) * y[1], x1[0], 1e-14);
  EXPECT_NEAR(H(1, 0) * y[0] + H(1, 1) * y[1], x1[1], 1e-14);
}

TEST(MaxBFGS, GivenMatrixIsCopiedAndUsedByOneRun) {
  TestProblem p = quadratic(kM);
  p.Set_Print(0);
  Matrix given = diagonal(2, 0.5);
  p.Set_MinvHess(given);
  given(0, 0) = 100.0;  // the object kept its own copy
  const Vector start = kOrigin;
  p.MaxBFGS(start);
  EXPECT_EQ(p.points('F')[1], (Vector{0.75, -1.0}));
  EXPECT_EQ(start, kOrigin);

  p.calls.clear();
  p.MaxBFGS(start);  // the copy was consumed: the identity again
  EXPECT_EQ(p.points('F')[1], kM);
}

struct ScoreFailureCase {
  const char* name;
  bool analytic;  // the derived class's own gradient raises; else the numerical one cannot
  friend void PrintTo(const ScoreFailureCase& c, std::ostream* os) { *os << c.name; }
};

class ScoreFailure : public ::testing::TestWithParam<ScoreFailureCase> {};

TEST_P(ScoreFailure, RaisesNumericalScoreFailed) {
  TestProblem::Grad failing = [](std::span<const double>) -> Vector { throw undefined(); };
  // Defined at the start only, so neither side of a central difference can be evaluated.
  TestProblem p(
      2,
      [](std::span<const double> x) {
        if (Vector(x.begin(), x.end()) != kOrigin) throw undefined();
        return 0.0;
      },
      GetParam().analytic ? failing : nullptr);
  p.Set_Print(0);
  try {
    p.MaxBFGS(kOrigin);
    FAIL() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "MaxBFGS(): numerical score failed");
  }
}

INSTANTIATE_TEST_SUITE_P(Gradients, ScoreFailure,
                         ::testing::Values(ScoreFailureCase{"Analytic", true},
                                           ScoreFailureCase{"Numerical", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaxBFGS, PrintLevelSelectsTheReportedIterations) {
  // A badly scaled quadratic, F = sum (x_i - 3^i x_i^2 / 2), that takes several iterations.
  const auto make = [] {
    return TestProblem(
        5,
        [](std::span<const double> x) {
          double sum = 0.0;
          for (int i = 0; i < 5; ++i) sum += -0.5 * std::pow(3.0, i) * x[i] * x[i] + x[i];
          return sum;
        },
        [](std::span<const double> x) {
          Vector g(5);
          for (int i = 0; i < 5; ++i) g[i] = 1 - std::pow(3.0, i) * x[i];
          return g;
        });
  };
  const Vector start(5, 2.0);
  TestProblem silent = make();
  std::ostringstream silent_out;
  silent.Set_Output(silent_out);
  silent.Set_Print(0);
  silent.MaxBFGS(start);
  EXPECT_EQ(silent_out.str(), "");
  const int last = silent.Iterations();
  ASSERT_EQ(silent.Status(), StrongConvergence);
  ASSERT_GE(last, 7);
  // No restart: every iteration evaluated the gradient.
  ASSERT_EQ(silent.points('G').size(), static_cast<std::size_t>(last + 1));

  TestProblem every_third = make();
  std::ostringstream out;
  every_third.Set_Output(out);
  every_third.Set_Print(3);
  every_third.MaxBFGS(start);
  std::vector<std::string> expected = {"Starting values"};
  for (int i = 3; i < last; i += 3)
    expected.push_back("Position after " + std::to_string(i) + " BFGS iterations");
  expected.push_back("Position after " + std::to_string(last) + " BFGS iterations");
  EXPECT_EQ(report_headers(out.str()), expected);
}

TEST(MaxBFGS, StartingValuesOfTheWrongLengthAreRejected) {
  TestProblem p = quadratic(kM);
  EXPECT_THROW(p.MaxBFGS(Vector{0.0}), RuntimeException);
  EXPECT_THROW(p.Set_MinvHess(Matrix(1, 1, 1.0)), RuntimeException);
}

}  // namespace
