// The weighted logit in a group of one process (no messages are exchanged).
#include "models/Logit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RuntimeException.h"
#include "support/CapturedOutput.h"
#include "support/SimulatedLogit.h"

namespace {

const ProcessGroup kAlone{0, 1, {}};

Logit fit(const LogitSample& s, bool print = false) {
  return Logit(s.y, s.x, s.w.data(), s.size(), s.x.cols(), kAlone, print, s.size());
}

TEST(Logit, MatchesIndependentMaximumLikelihood) {
  const Vector truth{-0.4, 1.2, -0.7, 0.3};
  for (bool unit_weights : {false, true}) {
    SCOPED_TRACE(unit_weights ? "unit weights" : "unequal weights");
    const LogitSample s = simulate_logit(2000, truth, 7, unit_weights);
    CapturedCout out;
    const Logit model = fit(s);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(model.Status(), StrongConvergence);

    const NewtonFit newton = newton_logit(s);
    const Vector bound = strong_convergence_bound(newton);
    const Vector beta = model.GetBeta();
    ASSERT_EQ(beta.size(), truth.size());
    for (std::size_t j = 0; j < beta.size(); ++j) {
      EXPECT_NEAR(beta[j], newton.beta[j], bound[j]) << "coefficient " << j;
    }
  }
}

// A weight is a count of identical observations: with integer weights k_i, normalised to mean 1
// as the samples normalise them, the weighted likelihood is the likelihood of the rows repeated
// k_i times (F divides by N, the row count, in both). Both fits pass the strong convergence
// test, so each lies within the test's bound of the common maximum.
TEST(Logit, IntegerWeightsFitAsRepeatedRows) {
  const LogitSample s = simulate_logit(600, {0.3, -0.8, 0.6}, 21, true);
  const int n = s.size();
  const int K = s.x.cols();
  std::vector<int> count(n);
  int total = 0;
  for (int i = 0; i < n; ++i) total += count[i] = 1 + i % 4;
  LogitSample weighted = s;
  LogitSample repeated{Matrix(total, K), std::vector<bool>(total), Vector(total, 1.0)};
  for (int i = 0, r = 0; i < n; ++i) {
    weighted.w[i] = static_cast<double>(count[i]) * n / total;
    for (int copy = 0; copy < count[i]; ++copy, ++r) {
      std::copy(s.x.row(i), s.x.row(i) + K, repeated.x.row(r));
      repeated.y[r] = s.y[i];
    }
  }
  CapturedCout out;
  const Logit a = fit(weighted);
  const Logit b = fit(repeated);
  EXPECT_EQ(a.Status(), StrongConvergence);
  EXPECT_EQ(b.Status(), StrongConvergence);
  const NewtonFit newton = newton_logit(repeated);
  const Vector bound = strong_convergence_bound(newton);
  const Vector beta_a = a.GetBeta();
  const Vector beta_b = b.GetBeta();
  for (int j = 0; j < K; ++j) {
    EXPECT_NEAR(beta_a[j], newton.beta[j], bound[j]) << "weighted, coefficient " << j;
    EXPECT_NEAR(beta_b[j], newton.beta[j], bound[j]) << "repeated, coefficient " << j;
  }
}

// The block computations in the order they are written: products before the sums they enter,
// sums from 0 in observation order, the divisor N last.
TEST(Logit, ObjectiveGradientAndSecondDerivativesInTheirWrittenOrder) {
  const LogitSample s = simulate_logit(300, {0.2, -0.9, 0.5}, 3);
  Logit model = fit(s);
  const int N = s.size();
  const Vector b{0.31, -0.77, 0.45};

  double L = 0.0;
  Vector g(3, 0.0);
  Matrix H(3, 3);
  for (int i = 0; i < N; ++i) {
    const double* x = s.x.row(i);
    const double index = x[2] * b[2] + (x[1] * b[1] + (x[0] * b[0] + 0.0));
    const double e = std::exp(index);
    const double p = e / (1 + e);
    L = L + (s.y[i] ? std::log(p) : std::log(1 - p)) * s.w[i];
    const double r = s.y[i] ? 1 - p : -p;
    for (int j = 0; j < 3; ++j) g[j] = g[j] + (r * x[j]) * s.w[i];
    for (int j = 0; j < 3; ++j) {
      for (int k = j; k < 3; ++k) H(j, k) = H(j, k) - ((p * (1 - p) * x[j]) * x[k]) * s.w[i];
    }
  }
  for (int j = 0; j < 3; ++j) {
    for (int k = 0; k < j; ++k) H(j, k) = H(k, j);
  }
  for (int j = 0; j < 3; ++j) {
    g[j] = g[j] / N;
    for (int k = 0; k < 3; ++k) H(j, k) = H(j, k) / N;
  }

  EXPECT_EQ(model.Function(b), L / N);
  // The gradient belongs to the point of the latest objective evaluation, whatever it is given.
  EXPECT_EQ(model.dFunction(Vector{9, 9, 9}), g);
  EXPECT_EQ(model.d2Function(b), H);
}

// The starting intercept is the log-odds of the weighted share of positive outcomes, the share
// capped at 0.95. Read from the starting-values report (5 decimals) of an intercept-only fit.
TEST(Logit, StartingInterceptFromTheWeightedShare) {
  struct Case {
    const char* name;
    int positives;
    int count;
    double positive_weight;
    double negative_weight;
    const char* start;
  };
  const std::vector<Case> cases = {
      {"share 0.7", 7, 10, 1.0, 1.0, "\t0.84730"},    // log(0.7 / 0.3)
      {"share 0.95", 19, 20, 1.0, 1.0, "\t2.94444"},  // log(0.95 / 0.05)
      {"share 0.98 is capped", 49, 50, 1.0, 1.0, "\t2.94444"},
      // Weights of mean 1: the weighted share is 5 * 1.2 / 10 = 0.6, log(1.5); the unweighted
      // fraction 0.5 would start at 0.
      {"weighted share 0.6", 5, 10, 1.2, 0.8, "\t0.40547"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogitSample s{Matrix(c.count, 1, 1.0), std::vector<bool>(c.count, false),
                  Vector(c.count, c.negative_weight)};
    for (int i = 0; i < c.positives; ++i) {
      s.y[i] = true;
      s.w[i] = c.positive_weight;
    }
    CapturedCout out;
    fit(s, true);
    const std::string text = out.str();
    const std::string head = "\nStarting values\nparameters\n";
    ASSERT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(head.size(), text.find('\n', head.size()) - head.size()), c.start);
  }
}

// A regressor that is 0 in every row makes the starting second-derivative matrix singular: the
// fit reports it once and runs from the identity; the coefficient of that regressor never moves.
TEST(Logit, SingularStartingMatrixFallsBackToTheIdentity) {
  LogitSample s = simulate_logit(1000, {0.5, -1.0, 0.0}, 11);
  for (int i = 0; i < s.size(); ++i) s.x(i, 2) = 0.0;
  CapturedCout out;
  const Logit model = fit(s);
  EXPECT_EQ(out.str(), "reached line 242\n");
  const Vector beta = model.GetBeta();
  EXPECT_EQ(beta[2], 0.0);

  // The other two coefficients are those of the model without the zero regressor.
  LogitSample reduced{Matrix(s.size(), 2), s.y, s.w};
  for (int i = 0; i < s.size(); ++i) {
    reduced.x(i, 0) = s.x(i, 0);
    reduced.x(i, 1) = s.x(i, 1);
  }
  const NewtonFit newton = newton_logit(reduced);
  const Vector bound = strong_convergence_bound(newton);
  EXPECT_EQ(model.Status(), StrongConvergence);
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(beta[j], newton.beta[j], bound[j]) << "coefficient " << j;
  }
}

TEST(Logit, MinusInverse) {
  Matrix h(2, 2);
  h(0, 0) = -4;
  h(1, 1) = 0.5;
  const Matrix m = Logit::calculate_min_inverse(h);
  EXPECT_EQ(m(0, 0), 0.25);
  EXPECT_EQ(m(1, 1), -2);
  EXPECT_EQ(m(0, 1), 0);
  try {
    Logit::calculate_min_inverse(Matrix(2, 2));
    ADD_FAILURE() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "dgetrf failed");
  }
}

}  // namespace
