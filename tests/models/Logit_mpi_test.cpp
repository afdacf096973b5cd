// The weighted logit across a real process group: every process fits its own block and all end
// with the same coefficients, in every digit.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "models/Logit.h"
#include "support/Bits.h"
#include "support/CapturedOutput.h"
#include "support/SimulatedLogit.h"
#include "support/World.h"

namespace {

// This process's block of N observations: N / size each, the last process taking the rest.
LogitSample own_block(const LogitSample& s, const ProcessGroup& g) {
  const RowBlock block = block_of(g, s.size());
  return logit_block(s, block.first, block.end - 1);
}

struct GroupFit {
  Vector beta;
  RetVal status;
  std::string output;  // what this process wrote on standard output
};

GroupFit fit_in_group(const LogitSample& whole, bool print = false) {
  const ProcessGroup g = world();
  const LogitSample block = own_block(whole, g);
  // The optimiser's reports change the stream's number format; it is restored with the buffer.
  CapturedCout captured;
  const Logit model(block.y, block.x, block.w.data(), whole.size(), whole.x.cols(), g, print,
                    block.size());
  return {model.GetBeta(), model.Status(), captured.str()};
}

// True on every process when every process holds the bits that process 0 holds.
bool same_bits_everywhere(const Vector& v) {
  Vector root = v;
  MPI_Bcast(root.data(), static_cast<int>(root.size()), MPI_DOUBLE, 0, MPI_COMM_WORLD);
  int same = std::memcmp(root.data(), v.data(), sizeof(double) * v.size()) == 0 ? 1 : 0;
  int all = 0;
  MPI_Allreduce(&same, &all, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  return all == 1;
}

TEST(LogitGroup, EveryProcessEndsWithTheSameCoefficients) {
  const LogitSample whole = simulate_logit(1500, {0.3, -0.8, 1.1, 0.2}, 5);
  const GroupFit group = fit_in_group(whole);
  EXPECT_EQ(group.output, "");
  EXPECT_EQ(group.status, StrongConvergence);
  EXPECT_TRUE(same_bits_everywhere(group.beta));

  // The group adds its blocks' sums in rank order, one process adds all observations in one
  // run, so the two fits may differ in the last digits of every sum and hence in their path;
  // both passed the strong convergence test, so each lies within the bound of the maximum.
  const Logit alone(whole.y, whole.x, whole.w.data(), whole.size(), whole.x.cols(),
                    ProcessGroup{0, 1, {}}, false, whole.size());
  const NewtonFit newton = newton_logit(whole);
  const Vector bound = strong_convergence_bound(newton);
  const Vector beta_alone = alone.GetBeta();
  for (std::size_t j = 0; j < bound.size(); ++j) {
    EXPECT_NEAR(group.beta[j], newton.beta[j], bound[j]) << "coefficient " << j;
    EXPECT_NEAR(group.beta[j], beta_alone[j], 2 * bound[j]) << "coefficient " << j;
  }
}

// After a line search the maximiser evaluates the objective again at a point it has already
// evaluated: the stored evaluation is taken (its value, and the gradient that dFunction then
// returns, in every bit), and the objective's exchange is still made, so every process returns
// the group total.
TEST(LogitGroup, ObjectiveAgainAtAnEarlierPointReusesItsEvaluation) {
  const LogitSample whole = simulate_logit(700, {0.4, -0.6, 0.9}, 17);
  const ProcessGroup g = world();
  const LogitSample block = own_block(whole, g);
  Logit model(block.y, block.x, block.w.data(), whole.size(), whole.x.cols(), g, false,
              block.size());
  const Vector b1{0.35, -0.5, 0.8};
  const Vector b2{0.2, -0.7, 1.0};

  const double f1 = model.Function(b1);
  const Vector g1 = model.dFunction(b1);
  const double f2 = model.Function(b2);
  const Vector g2 = model.dFunction(b2);
  const double f1_again = model.Function(b1);
  const Vector g1_again = model.dFunction(Vector{9, 9, 9});

  ASSERT_NE(g1, g2);
  ASSERT_NE(f1, f2);
  EXPECT_TRUE(same_bits(f1_again, f1));
  EXPECT_TRUE(same_bits(g1_again, g1));
  EXPECT_TRUE(same_bits_everywhere(Vector{f1, f1_again}));
  EXPECT_TRUE(same_bits_everywhere(g1_again));

  // The same sequence with the order of the two points swapped, from the second point.
  model.Function(b2);
  const Vector g2_again = model.dFunction(b2);
  EXPECT_TRUE(same_bits(g2_again, g2));
}

// More processes than observations: all blocks but the last are empty and contribute 0 to every
// sum. Two positives among three give the intercept log 2.
TEST(LogitGroup, EmptyBlocksTakePartInEveryExchange) {
  LogitSample whole{Matrix(3, 1, 1.0), {true, false, true}, Vector(3, 1.0)};
  const GroupFit group = fit_in_group(whole);
  EXPECT_TRUE(same_bits_everywhere(group.beta));
  EXPECT_NEAR(group.beta[0], std::log(2.0), 1e-9);
}

// A regressor that is 0 in every row: every process reports the singular starting matrix once
// and the fit still returns the same coefficients everywhere.
TEST(LogitGroup, SingularStartReportedOnEveryProcess) {
  LogitSample whole = simulate_logit(800, {0.5, -1.0, 0.0}, 9);
  for (int i = 0; i < whole.size(); ++i) whole.x(i, 2) = 0.0;
  const GroupFit group = fit_in_group(whole);
  EXPECT_EQ(group.output, "reached line 242\n");
  EXPECT_TRUE(same_bits_everywhere(group.beta));
  EXPECT_EQ(group.beta[2], 0.0);
}

// With the print switch on, only process 0 reports the optimiser's progress.
TEST(LogitGroup, OnlyProcessZeroPrintsProgress) {
  const LogitSample whole = simulate_logit(200, {0.1, 0.6}, 13);
  const GroupFit group = fit_in_group(whole, true);
  if (world().rank == 0) {
    EXPECT_EQ(group.output.rfind("\nStarting values\n", 0), 0u);
  } else {
    EXPECT_EQ(group.output, "");
  }
  EXPECT_TRUE(same_bits_everywhere(group.beta));
}

}  // namespace
