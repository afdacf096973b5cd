// The cross-products read from the rows give exactly the bits of Regression::bereken_x2 and
// Regression::bereken_xt on the transposed rows (memcmp), for row counts around the block width
// of 8 and widths around multiples of 4, with rows longer than the regressors read.
#include "models/CrossProducts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "models/CpuFeatures.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"

namespace {

using Kernel = CrossProducts (*)(const double*, long, const double*, int, int);

std::vector<std::pair<std::string, Kernel>> kernels() {
  std::vector<std::pair<std::string, Kernel>> k{{"portable", cross_products_portable},
                                                {"dispatch", cross_products}};
  if (cpu_has_avx2()) k.emplace_back("avx2", cross_products_avx2);
  return k;
}

TEST(CrossProducts, MatchTheTransposedPlainLoops) {
  struct Shape {
    int n, K, ld;
  };
  const Shape shapes[] = {{1, 1, 1},  {7, 2, 2},     {8, 4, 4},     {9, 3, 5},
                          {50, 6, 6}, {203, 78, 78}, {333, 81, 81}, {64, 13, 16}};
  for (const Shape& s : shapes) {
    std::mt19937 engine(s.n * 31 + s.K);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    Matrix x(s.n, s.ld);
    Vector y(s.n);
    for (int t = 0; t < s.n; ++t) {
      for (int j = 0; j < s.ld; ++j) x(t, j) = j == 0 ? 1.0 : u(engine) * (1 + 30 * (j % 4));
      y[t] = 10 + 5 * u(engine);
    }
    // The reference: the plain loops over the transposed first K columns.
    Matrix rows(s.n, s.K);
    for (int t = 0; t < s.n; ++t) {
      for (int j = 0; j < s.K; ++j) rows(t, j) = x(t, j);
    }
    const Regression fit(0, MPI_Status{}, 1, rows, y.data(), s.n, s.K, 0, s.n - 1);
    const Matrix T = Maximize::transpose(rows, s.n, 0, s.n - 1, s.K);
    const Matrix S_ref = fit.bereken_x2(T);
    const Vector v_ref = fit.bereken_xt(T);
    for (const auto& [name, kernel] : kernels()) {
      SCOPED_TRACE(name + " n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
      const CrossProducts c = kernel(x.data(), s.ld, y.data(), s.n, s.K);
      ASSERT_EQ(c.S.rows(), s.K);
      ASSERT_EQ(c.v.size(), static_cast<std::size_t>(s.K));
      EXPECT_EQ(std::memcmp(c.S.data(), S_ref.data(), sizeof(double) * s.K * s.K), 0);
      EXPECT_EQ(std::memcmp(c.v.data(), v_ref.data(), sizeof(double) * s.K), 0);
    }
  }
}

}  // namespace
