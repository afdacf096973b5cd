// The fast logit kernels give exactly the bits of the plain loops (function_logit_1,
// dfunction_logit_1, d2function_logit): compared with memcmp over row counts around the blocks
// of 8 and batches of 32 rows and widths around multiples of 4, with rows longer than the
// coefficients read.
#include "models/LogitKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "foundation/CpuFeatures.h"
#include "models/Logit.h"

namespace {

struct Problem {
  Matrix x;  // n x ld, the kernels read the first K columns
  std::vector<char> y;
  Vector w;
  Vector b;
  int N;
};

// Regressors on a mix of scales (a constant, indicators and wide continuous values) so that the
// sums round differently in every order; `scale` multiplies b (a large one overflows exp).
Problem make_problem(int n, int K, int ld, double scale, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Problem p{Matrix(n, ld), std::vector<char>(n), Vector(n), Vector(K), n + 3};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < ld; ++j) {
      const double v = u(engine);
      p.x(i, j) = j == 0 ? 1.0 : (j % 3 == 1 ? (v > 0 ? 1.0 : 0.0) : v * (1 + 40 * (j % 5)));
    }
    p.y[i] = u(engine) > 0 ? 1 : 0;
    p.w[i] = 0.2 + 2 * (u(engine) + 1);
  }
  for (int j = 0; j < K; ++j) p.b[j] = scale * u(engine) / (1 + j % 7);
  return p;
}

bool same_bits(const double* a, const double* b, std::size_t count) {
  return count == 0 || std::memcmp(a, b, count * sizeof(double)) == 0;  // empty: null data
}

// As same_bits, except that two NaNs count as equal whatever their sign: which of two NaN
// operands an addition returns is left open by the language, and the compiler picks the
// operand order of the plain loop and of the vector builtins as it likes. Used only where exp
// overflows on purpose.
bool same_bits_or_both_nan(const double* a, const double* b, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isnan(a[i]) && std::isnan(b[i])) continue;
    if (std::memcmp(a + i, b + i, sizeof(double)) != 0) return false;
  }
  return true;
}

struct Shape {
  int n;
  int K;
  int ld;
  double scale;
};

// Row counts 0, below, at and around multiples of 8 and of the second-derivative pass's batches
// of 32 rows (and large enough for the prefetch to run); widths 1 to 6, 8, 20, 45 and 50 (kz of
// the estimator's samples) and 51, so that the matrix tiles end on whole and on half tiles;
// one with exp overflowing.
const Shape kShapes[] = {
    {0, 5, 5, 0.5},      {1, 1, 1, 0.5},      {7, 3, 3, 0.5},   {8, 4, 4, 0.5},
    {9, 2, 2, 0.5},      {17, 6, 9, 0.5},     {41, 5, 5, 0.5},  {203, 45, 45, 0.05},
    {200, 50, 50, 0.05}, {333, 51, 53, 0.05}, {64, 7, 7, 30.0}, {95, 13, 16, 0.2},
    {32, 8, 8, 0.5},     {97, 20, 21, 0.2},
};

using ValueKernel = double (*)(const double*, int, int, int, const char*, const double*, long,
                               double*, const double*, double*);
using SecondKernel = Matrix (*)(const double*, int, int, int, const double*, long, const double*);

std::vector<std::pair<std::string, ValueKernel>> value_kernels() {
  std::vector<std::pair<std::string, ValueKernel>> k{
      {"portable", logit_value_and_gradient_portable}, {"dispatch", logit_value_and_gradient}};
  if (cpu_has_avx2()) k.emplace_back("avx2", logit_value_and_gradient_avx2);
  return k;
}

std::vector<std::pair<std::string, SecondKernel>> second_kernels() {
  std::vector<std::pair<std::string, SecondKernel>> k{
      {"portable", logit_second_derivatives_portable}, {"dispatch", logit_second_derivatives}};
  if (cpu_has_avx2()) k.emplace_back("avx2", logit_second_derivatives_avx2);
  return k;
}

TEST(LogitKernels, ValueGradientAndCacheMatchThePlainLoops) {
  for (const Shape& s : kShapes) {
    const Problem p = make_problem(s.n, s.K, s.ld, s.scale, 11 + s.n + s.K);
    Vector cache_ref;
    const double L_ref = function_logit_1(p.b, p.N, s.n, s.K, p.y, p.x, cache_ref, p.w.data());
    const Vector g_ref = dfunction_logit_1(p.N, s.n, s.K, p.y, p.x, cache_ref, p.w.data());
    for (const auto& [name, kernel] : value_kernels()) {
      SCOPED_TRACE(name + " n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
      Vector cache(s.n, -7.0);
      Vector g(s.K, -7.0);
      const double L = kernel(p.b.data(), p.N, s.n, s.K, p.y.data(), p.x.data(), s.ld, cache.data(),
                              p.w.data(), g.data());
      EXPECT_TRUE(same_bits(&L, &L_ref, 1)) << L << " vs " << L_ref;
      EXPECT_TRUE(same_bits(cache.data(), cache_ref.data(), cache.size()));
      if (s.scale > 1) {
        EXPECT_TRUE(same_bits_or_both_nan(g.data(), g_ref.data(), g.size()));
      } else {
        EXPECT_TRUE(same_bits(g.data(), g_ref.data(), g.size()));
      }
    }
  }
}

TEST(LogitKernels, SecondDerivativesMatchThePlainLoopAndAreSymmetric) {
  for (const Shape& s : kShapes) {
    const Problem p = make_problem(s.n, s.K, s.ld, s.scale, 5 + s.n * s.K);
    const Matrix H_ref = d2function_logit(p.b, p.N, s.n, s.K, p.x, p.w.data());
    for (const auto& [name, kernel] : second_kernels()) {
      SCOPED_TRACE(name + " n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
      const Matrix H = kernel(p.b.data(), p.N, s.n, s.K, p.x.data(), s.ld, p.w.data());
      ASSERT_EQ(H.rows(), s.K);
      ASSERT_EQ(H.cols(), s.K);
      EXPECT_TRUE(same_bits(H.data(), H_ref.data(), static_cast<std::size_t>(s.K) * s.K));
      for (int j = 0; j < s.K; ++j) {
        for (int k = 0; k < j; ++k) EXPECT_TRUE(same_bits(H.row(j) + k, H.row(k) + j, 1));
      }
    }
  }
}

}  // namespace
