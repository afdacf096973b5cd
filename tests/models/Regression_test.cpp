// Least squares through the normal equations.
#include "models/Regression.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/RuntimeException.h"
#include "models/LapackInverse.h"
#include "support/CapturedOutput.h"

namespace {

Matrix matrix_of(const std::vector<std::vector<double>>& rows) {
  Matrix m(static_cast<int>(rows.size()), rows.empty() ? 0 : static_cast<int>(rows[0].size()));
  for (int i = 0; i < m.rows(); ++i) {
    for (int j = 0; j < m.cols(); ++j) m(i, j) = rows[i][j];
  }
  return m;
}

// Fits the regression and returns what it wrote on standard output along with the coefficients.
struct Fit {
  Vector coefficients;
  std::string output;
};
Fit fit(const Matrix& rows, const Vector& y) {
  CapturedCout captured;
  const int n = rows.rows();
  Regression r(0, MPI_Status{}, 1, rows, y.data(), n, rows.cols(), 0, n - 1);
  return {r.coefficients, captured.str()};
}

struct ExactCase {
  const char* name;
  std::vector<std::vector<double>> rows;
  Vector y;
  Vector expected;
  friend void PrintTo(const ExactCase& c, std::ostream* os) { *os << c.name; }
};

class RegressionExact : public ::testing::TestWithParam<ExactCase> {};

// Designs whose cross-products and inverses are exact in binary, so the coefficients are too.
TEST_P(RegressionExact, RecoversCoefficients) {
  const ExactCase& c = GetParam();
  const Fit f = fit(matrix_of(c.rows), c.y);
  EXPECT_EQ(f.output, "");
  EXPECT_EQ(f.coefficients, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Designs, RegressionExact,
    ::testing::Values(
        ExactCase{
            "IdentityRowsGiveY", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {4, -2.5, 7}, {4, -2.5, 7}},
        ExactCase{"ConstantGivesMean", {{1}, {1}, {1}, {1}}, {1, 2, 3, 6}, {3}},
        ExactCase{"SingleRow", {{2}}, {6}, {3}},
        // Orthogonal columns of +-1: X'X = 4 I, so b = X'y / 4; y = 1.5 + 2 x1 - 0.5 x2 exactly.
        ExactCase{"Orthogonal",
                  {{1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1}},
                  {3, 4, -1, 0},
                  {1.5, 2, -0.5}}),
    [](const auto& info) { return std::string(info.param.name); });

// A general design: y = 0.5 - 1.25 x1 + 3 x2 exactly, the fit reproduces the coefficients to the
// accuracy of a well-conditioned 3 x 3 inverse (a few units in the last place).
TEST(Regression, KnownCoefficientsOfAGeneralDesign) {
  const Vector beta{0.5, -1.25, 3};
  std::vector<std::vector<double>> rows;
  Vector y;
  for (int t = 0; t < 12; ++t) {
    const double x1 = 0.3 * t - 1.1;
    const double x2 = std::sin(1.7 * t);
    rows.push_back({1, x1, x2});
    y.push_back(beta[0] + beta[1] * x1 + beta[2] * x2);
  }
  const Fit f = fit(matrix_of(rows), y);
  ASSERT_EQ(f.coefficients.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(f.coefficients[i], beta[i], 1e-12);
}

// Cross-products summed from t = 0 in row order; the coefficients are W v with W = (X'X)^-1.
TEST(Regression, CoefficientsAreInverseTimesCrossProducts) {
  const Matrix rows = matrix_of({{1, 0.1}, {1, 0.7}, {1, 1.3}, {1, 2.9}, {1, 3.3}});
  const Vector y{0.3, 1.1, 0.2, 2.7, 3.9};
  const Fit f = fit(rows, y);
  Matrix S(2, 2);
  Vector v(2);
  for (int i = 0; i < 2; ++i) {
    for (int t = 0; t < 5; ++t) v[i] = rows(t, i) * y[t] + v[i];
    for (int j = 0; j < 2; ++j) {
      for (int t = 0; t < 5; ++t) S(i, j) = rows(t, i) * rows(t, j) + S(i, j);
    }
  }
  const Matrix W = lapack_inverse(S);
  for (int i = 0; i < 2; ++i) {
    const double b = W(i, 1) * v[1] + (W(i, 0) * v[0] + 0.0);
    EXPECT_EQ(f.coefficients[i], b);
  }
}

// Weighted least squares by rows and dependent values scaled by sqrt(w): with integer weights
// it is ordinary least squares on the rows repeated that many times. A well-conditioned design
// (a constant and three regressors uniform on [-1, 1]; cond(X'X) about 10) keeps both fits close
// to the exact solution, so they agree to 1e-9 relative.
TEST(Regression, RootWeightedRowsFitAsRepeatedRows) {
  std::mt19937 engine(17);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  const int n = 60;
  const int K = 4;
  Matrix scaled(n, K);
  Vector scaled_y(n);
  std::vector<std::vector<double>> repeated;
  Vector repeated_y;
  for (int t = 0; t < n; ++t) {
    std::vector<double> x{1.0, u(engine), u(engine), u(engine)};
    const double y = 2.0 - 0.7 * x[1] + 1.3 * x[2] + 0.4 * x[3] + 0.5 * u(engine);
    const int weight = 1 + t % 4;
    for (int copy = 0; copy < weight; ++copy) {
      repeated.push_back(x);
      repeated_y.push_back(y);
    }
    const double root = std::sqrt(static_cast<double>(weight));
    std::copy(x.begin(), x.end(), scaled.row(t));
    scale_row(scaled.row(t), K, root);
    scaled_y[t] = y;
    scale_row(&scaled_y[t], 1, root);
  }
  const Fit weighted = fit(scaled, scaled_y);
  const Fit plain = fit(matrix_of(repeated), repeated_y);
  ASSERT_EQ(weighted.coefficients.size(), static_cast<std::size_t>(K));
  for (int j = 0; j < K; ++j) {
    EXPECT_NEAR(weighted.coefficients[j], plain.coefficients[j],
                1e-9 * std::fabs(plain.coefficients[j]))
        << "coefficient " << j;
  }
}

TEST(Regression, SingularDesignWritesSingularAndGivesNaN) {
  const Fit f = fit(matrix_of({{1, 1}, {1, 1}, {1, 1}}), {1, 2, 3});
  EXPECT_EQ(f.output, "singular\n");
  ASSERT_EQ(f.coefficients.size(), 2u);
  for (double b : f.coefficients) EXPECT_TRUE(std::isnan(b));
}

TEST(LapackInverse, InvertsAndReportsFailures) {
  const Matrix inv = lapack_inverse(matrix_of({{4, 0}, {0, 0.5}}));
  EXPECT_EQ(inv, matrix_of({{0.25, 0}, {0, 2}}));
  // Not symmetric: the row-major array is handed over as it stands, the result is still the
  // inverse because (A^T)^-1 read back row-major is A^-1.
  const Matrix a = matrix_of({{2, 1}, {0, 4}});
  EXPECT_EQ(lapack_inverse(a), matrix_of({{0.5, -0.125}, {0, 0.25}}));

  try {
    lapack_inverse(matrix_of({{1, 2}, {2, 4}}));
    ADD_FAILURE() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "dgetrf failed");
  }
  // The work area holds 1000 doubles: an order above 1000 cannot be inverted.
  const int k = 1001;
  Matrix big(k, k);
  for (int i = 0; i < k; ++i) big(i, i) = 1;
  try {
    lapack_inverse(big);
    ADD_FAILURE() << "no exception";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "dgetri failed");
  }
}

}  // namespace
