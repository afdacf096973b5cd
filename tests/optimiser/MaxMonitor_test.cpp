// Report layouts of the iteration monitor, the stream format it leaves behind, and the outcome
// messages.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include "TestProblem.h"
#include "support/CapturedOutput.h"
#include "support/CaseName.h"

namespace {

// The constant function only satisfies the constructor, since MaxMonitor is handed its point,
// gradient and function values as arguments. The problem writes to the caller's stream, so `out`
// has to outlive the returned object.
TestProblem of_size(int params, std::ostream& out) {
  TestProblem p(params, [](std::span<const double>) { return 0.0; });
  p.Set_Output(out);
  return p;
}

TEST(MaxMonitor, StartingValuesLayout) {
  std::ostringstream out;
  TestProblem p = of_size(2, out);
  const double x[] = {0.5, -1.25};
  const double g[] = {0.1, 0.2};
  // The two function values are made different on purpose: at iteration 0 the report has to show
  // the first, log(0.5) = -0.6931471806, and 99.0 must not turn up. The step length of 0.5 is not
  // reported at the start either.
  p.MaxMonitor("BFGS", 0, x, g, std::log(0.5), 99.0, 0.5, 0, InProgress);
  EXPECT_EQ(out.str(),
            "\nStarting values\nparameters\n\t0.50000\t-1.25000\ngradients\n\t0.10000\t0.20000\n"
            "Initial Function = -0.6931471806\n");
}

TEST(MaxMonitor, IterationLayoutWithStepLengthAndCondhes) {
  std::ostringstream out;
  TestProblem p = of_size(2, out);
  const double x[] = {0.5, -1.25};
  const double g[] = {0.1, 0.2};
  // After iteration 0 the roles are swapped: the second function value is printed and 99.0 is the
  // one to be ignored. The step length appears because it differs from 1, while a condhes of 0 is
  // left out.
  p.MaxMonitor("BFGS", 3, x, g, 99.0, std::log(0.5), 0.5, 0, InProgress);
  EXPECT_EQ(out.str(),
            "\nPosition after 3 BFGS iterations\nparameters\n\t0.50000\t-1.25000\ngradients\n"
            "\t0.10000\t0.20000\nfunction value = -0.6931471806  steplen = 0.5000000000\n");
  // Clearing the text does not reset the stream's notation or precision, so the next report starts
  // from whatever format the previous one left.
  out.str("");
  // The opposite choice to the report above: a step length of exactly 1 is omitted and the nonzero
  // condhes is shown. A status other than InProgress adds its line between the heading and the
  // parameters.
  p.MaxMonitor("BFGS", 4, x, g, 99.0, -2.0, 1.0, 7, MaxIterations);
  EXPECT_EQ(out.str(),
            "\nPosition after 4 BFGS iterations\n"
            "Status: No convergence (maximum no of iterations reached)\n"
            "parameters\n\t0.50000\t-1.25000\ngradients\n\t0.10000\t0.20000\n"
            "function value = -2.0000000000  condhes = 7\n");
  out.str("");
  // NaN compares unequal to 1, so it has to be printed as a step length and not be suppressed like
  // a full step.
  p.MaxMonitor("BFGS", 5, x, g, 99.0, -2.0, std::numeric_limits<double>::quiet_NaN(), 0,
               InProgress);
  EXPECT_NE(out.str().find("function value = -2.0000000000  steplen = nan\n"), std::string::npos);
}

struct StatusCase {
  const char* name;
  int iteration;
  RetVal status;
  const char* status_line;  // empty: none
  // GoogleTest picks this up by argument-dependent lookup and prints the case name in its messages
  // where it would otherwise dump the bytes of the struct.
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class StatusLine : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLine, PrintedAfterIterationZeroUnlessInProgress) {
  const StatusCase& c = GetParam();
  std::ostringstream out;
  TestProblem p = of_size(1, out);
  const double v[] = {1.0};
  p.MaxMonitor("BFGS", c.iteration, v, v, 0.0, 0.0, 1.0, 0, c.status);
  const std::string header =
      c.iteration > 0 ? "\nPosition after " + std::to_string(c.iteration) + " BFGS iterations\n"
                      : "\nStarting values\n";
  // Only the part before the parameters is compared. For "weak" that is the heading for 2
  // iterations followed directly by the status line, which is why each nonempty status_line
  // carries its own line break.
  EXPECT_EQ(out.str().substr(0, out.str().find("parameters\n")), header + c.status_line);
}

// The cases separate the two conditions for a status line: a final code at iteration 0 or -1
// prints none, and neither does InProgress at iteration 2. The names contain spaces, which
// GoogleTest does not accept in test names, so they go through case_name.
INSTANTIATE_TEST_SUITE_P(
    Codes, StatusLine,
    ::testing::Values(StatusCase{"start strong", 0, StrongConvergence, ""},
                      StatusCase{"start no improvement", 0, NoImprovement, ""},
                      StatusCase{"before start", -1, MaxIterations, ""},
                      StatusCase{"in progress", 2, InProgress, ""},
                      StatusCase{"strong", 2, StrongConvergence, "Status: Strong convergence\n"},
                      StatusCase{"weak", 2, WeakConvergence,
                                 "Status: Weak convergence (no improvement in line search)\n"},
                      StatusCase{"no improvement", 2, NoImprovement,
                                 "Status: No convergence (no improvement in line search)\n"},
                      StatusCase{"function failed", 2, FunctionFailed,
                                 "Status: No convergence (function evaluation failed)\n"},
                      StatusCase{"not run", 2, NotRun, "Status: No convergence\n"}),
    case_name);

struct VectorCase {
  const char* name;
  int n;
  std::string layout;
  friend void PrintTo(const VectorCase& c, std::ostream* os) { *os << c.name; }
};

class VectorLayout : public ::testing::TestWithParam<VectorCase> {};

TEST_P(VectorLayout, SixPerLineAndATrailingLineBreak) {
  std::ostringstream out;
  TestProblem p = of_size(GetParam().n, out);
  // Seven elements cover the longest case. The shorter cases pass the same array, so the number
  // printed has to come from the problem's n.
  const double v[] = {1, 2, 3, 4, 5, 6, 7};
  p.print_vector(v);
  EXPECT_EQ(out.str(), GetParam().layout);
}

// A break follows the sixth element and another ends the vector. Six elements therefore end in two
// breaks, seven put one element on a second line, and none leaves just the final break.
INSTANTIATE_TEST_SUITE_P(
    Lengths, VectorLayout,
    ::testing::Values(
        VectorCase{"none", 0, "\n"}, VectorCase{"two", 2, "\t1.00000\t2.00000\n"},
        VectorCase{"six", 6, "\t1.00000\t2.00000\t3.00000\t4.00000\t5.00000\t6.00000\n\n"},
        VectorCase{"seven", 7,
                   "\t1.00000\t2.00000\t3.00000\t4.00000\t5.00000\t6.00000\n\t7.00000\n"}),
    case_name);

TEST(MaxMonitor, NoParameters) {
  std::ostringstream out;
  TestProblem p = of_size(0, out);
  // Ten significant digits of 123.456789012345 are 123.4567890, and the default notation drops the
  // trailing zero.
  p.MaxMonitor("BFGS", 0, nullptr, nullptr, 123.456789012345, 0.0, 1.0, 0, InProgress);
  // Two empty vectors and no "gradients" line. No vector element was written, so the precision
  // of 10 applies in the default notation.
  EXPECT_EQ(out.str(), "\nStarting values\nparameters\n\n\nInitial Function = 123.456789\n");
}

TEST(MaxMonitor, LeavesFixedNotationWithTenDecimals) {
  std::ostringstream out;
  TestProblem p = of_size(1, out);
  const double v[] = {1.0};
  p.MaxMonitor("BFGS", 1, v, v, 0.0, 0.0, 1.0, 0, InProgress);
  out.str("");
  // With fixed notation left on, 1e-12 rounds to ten zero decimals, where the default notation
  // would give an exponent. The integer 12 shows that integer output is unaffected.
  out << 0.1 << " " << 12 << " " << 1e-12;
  EXPECT_EQ(out.str(), "0.1000000000 12 0.0000000000");
}

TEST(MaxMonitor, WritesToStandardOutputByDefault) {
  bool fixed = false;
  std::streamsize precision = 0;
  std::string text;
  {
    CapturedCout captured;
    TestProblem p(
        1, [](std::span<const double> x) { return -(x[0] - 1) * (x[0] - 1); },
        [](std::span<const double> x) { return Vector{-2 * (x[0] - 1)}; });
    // The temporary vectors live until the end of the full expression, so their data pointers stay
    // valid throughout the call. The numbers agree with the problem at 0.25: -(0.75 * 0.75) =
    // -0.5625, with gradient -2 * -0.75 = 1.5.
    p.MaxMonitor("BFGS", 0, Vector{0.25}.data(), Vector{1.5}.data(), -0.5625, 0.0, 1.0, 0,
                 InProgress);
    // Written to std::cout directly, to show that the format change reaches the global stream.
    // Flags, precision and text are copied to the outer variables before the block ends and the
    // capture is destroyed.
    std::cout << 2.5 << "\n";
    fixed = (std::cout.flags() & std::ios::fixed) != 0;
    precision = std::cout.precision();
    text = captured.str();
  }
  EXPECT_EQ(text,
            "\nStarting values\nparameters\n\t0.25000\ngradients\n\t1.50000\n"
            "Initial Function = -0.5625000000\n2.5000000000\n");
  EXPECT_TRUE(fixed);
  EXPECT_EQ(precision, 10);
}

// InProgress and NotRun share one text, so a code cannot be recovered from its message. The status
// line of the monitor is this text behind "Status: ".
TEST(MaxConvergenceMsg, TextOfEveryCode) {
  EXPECT_EQ(Maximize::MaxConvergenceMsg(StrongConvergence), "Strong convergence");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(InProgress), "No convergence");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(WeakConvergence),
            "Weak convergence (no improvement in line search)");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(MaxIterations),
            "No convergence (maximum no of iterations reached)");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(NoImprovement),
            "No convergence (no improvement in line search)");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(FunctionFailed),
            "No convergence (function evaluation failed)");
  EXPECT_EQ(Maximize::MaxConvergenceMsg(NotRun), "No convergence");
}

}  // namespace
