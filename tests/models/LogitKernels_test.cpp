// The fast logit kernels give exactly the bits of the plain loops (function_logit_1,
// dfunction_logit_1, d2function_logit): compared bit for bit over row counts around the blocks
// of 8 and batches of 32 rows and widths around multiples of 4, with rows longer than the
// coefficients read.
#include "models/LogitKernels.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CpuFeatures.h"
#include "models/LogitKernelsAvx2.h"
#include "support/Bits.h"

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

// The variants held to the plain loops: the dispatching function and, where the processor has
// it, the AVX2 variant itself.
using ValueKernel =
    std::function<double(const LogitObservations&, const Vector& b, Vector& cache, Vector& g)>;
using SecondKernel = std::function<Matrix(const LogitObservations&, const Vector& b)>;

std::vector<std::pair<std::string, ValueKernel>> value_kernels() {
  std::vector<std::pair<std::string, ValueKernel>> k{
      {"dispatch", [](const LogitObservations& obs, const Vector& b, Vector& cache, Vector& g) {
         return logit_value_and_gradient(obs, b, cache, g);
       }}};
#if defined(__x86_64__)
  if (cpu_has_avx2()) {
    k.emplace_back("avx2",
                   [](const LogitObservations& obs, const Vector& b, Vector& cache, Vector& g) {
                     return avx2::logit_value_and_gradient(obs, b.data(), cache.data(), g.data());
                   });
  }
#endif
  return k;
}

std::vector<std::pair<std::string, SecondKernel>> second_kernels() {
  std::vector<std::pair<std::string, SecondKernel>> k{
      {"dispatch", [](const LogitObservations& obs, const Vector& b) {
         return logit_second_derivatives(obs, b);
       }}};
#if defined(__x86_64__)
  if (cpu_has_avx2()) {
    k.emplace_back("avx2", [](const LogitObservations& obs, const Vector& b) {
      return avx2::logit_second_derivatives(obs, b.data());
    });
  }
#endif
  return k;
}

// The problem's rows as the kernels see them: n rows, the first K of ld entries read.
LogitObservations observations(const Problem& p, const Shape& s) {
  return {RowsView(p.x).leading(s.K), p.y.data(), p.w.data(), p.N};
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
      const double L = kernel(observations(p, s), p.b, cache, g);
      EXPECT_TRUE(same_bits(L, L_ref));
      EXPECT_TRUE(same_bits(cache, cache_ref));
      if (s.scale > 1) {
        EXPECT_TRUE(same_bits_or_both_nan(g, g_ref));
      } else {
        EXPECT_TRUE(same_bits(g, g_ref));
      }
    }
  }
}

// A batch of evaluations of the same rows, each with its own flags and point, goes through the
// rows a stretch at a time; each must still get the plain loops' bits. Row counts beyond one
// stretch (256 rows) are added to the shapes.
TEST(LogitKernels, BatchOfEvaluationsMatchesThePlainLoopsOneByOne) {
  std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
  shapes.push_back({256, 45, 45, 0.5});
  shapes.push_back({777, 50, 53, 0.5});
  shapes.push_back({2051, 13, 13, 0.2});
  for (const Shape& s : shapes) {
    SCOPED_TRACE("n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
    const Problem p = make_problem(s.n, s.K, s.ld, s.scale, 17 + s.n + s.K);
    constexpr int kMembers = 3;
    std::vector<std::vector<char>> flags(kMembers, p.y);
    std::vector<Vector> points(kMembers, p.b);
    for (int m = 1; m < kMembers; ++m) {
      for (int i = 0; i < s.n; ++i) flags[m][i] = (i % (m + 2) == 0) ? 1 - p.y[i] : p.y[i];
      for (int j = 0; j < s.K; ++j) points[m][j] = p.b[j] * (1.0 + 0.25 * m) - 0.01 * j;
    }
    std::vector<Vector> caches(kMembers);
    std::vector<Vector> gradients(kMembers);
    std::vector<LogitEvaluation> batch;
    for (int m = 0; m < kMembers; ++m) {
      LogitObservations obs = observations(p, s);
      obs.y = flags[m].data();
      batch.push_back({obs, points[m].data(), &caches[m], &gradients[m], 0.0});
    }
    logit_values_and_gradients(batch);
    for (int m = 0; m < kMembers; ++m) {
      SCOPED_TRACE("member " + std::to_string(m));
      Vector cache_ref;
      const std::span<const char> y(flags[m]);
      const double L_ref =
          function_logit_1(points[m], p.N, s.n, s.K, y, p.x, cache_ref, p.w.data());
      const Vector g_ref = dfunction_logit_1(p.N, s.n, s.K, y, p.x, cache_ref, p.w.data());
      EXPECT_TRUE(same_bits(batch[m].value, L_ref));
      EXPECT_TRUE(same_bits(caches[m], cache_ref));
      if (s.scale > 1) {
        EXPECT_TRUE(same_bits_or_both_nan(gradients[m], g_ref));
      } else {
        EXPECT_TRUE(same_bits(gradients[m], g_ref));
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
      const Matrix H = kernel(observations(p, s), p.b);
      ASSERT_TRUE(same_bits(H, H_ref));
      for (int j = 0; j < s.K; ++j) {
        for (int k = 0; k < j; ++k) EXPECT_TRUE(same_bits(H(j, k), H(k, j))) << j << ", " << k;
      }
    }
  }
}

}  // namespace

namespace {

// The problem's rows packed (PackedRows.h, entries in two interleaved parts), as the estimator
// holds its samples' rows.
PackedRows pack(const Matrix& x) {
  std::vector<int> parts(static_cast<std::size_t>(x.cols()));
  for (int j = 0; j < x.cols(); ++j) parts[j] = j % 3 == 1 ? 1 : 0;
  PackedRows p(x.cols(), parts);
  for (int i = 0; i < x.rows(); ++i) p.add_row(x.row(i));
  p.seal();
  return p;
}

// Every variant on packed rows, formed a stretch of 256 rows at a time, gives the plain loops'
// bits on the same rows stored: the objective, the probabilities, the gradient, a batch of
// evaluations and the second derivatives, for row counts around the stretches and the blocks.
TEST(LogitKernels, PackedRowsGiveTheBitsOfTheStoredRows) {
  std::vector<Shape> shapes(std::begin(kShapes), std::end(kShapes));
  shapes.push_back({256, 45, 45, 0.5});
  shapes.push_back({257, 45, 45, 0.5});
  shapes.push_back({777, 50, 53, 0.5});
  shapes.push_back({1031, 13, 13, 0.2});
  std::vector<std::pair<std::string, ValueKernel>> values = value_kernels();
  values.emplace_back("plain",
                      [](const LogitObservations& obs, const Vector& b, Vector& cache, Vector& g) {
                        return plain::logit_value_and_gradient(obs, b, cache, g);
                      });
  std::vector<std::pair<std::string, SecondKernel>> seconds = second_kernels();
  seconds.emplace_back("plain", [](const LogitObservations& obs, const Vector& b) {
    return plain::logit_second_derivatives(obs, b);
  });
  for (const Shape& s : shapes) {
    const Problem p = make_problem(s.n, s.K, s.ld, s.scale, 23 + s.n + s.K);
    const PackedRows rows = pack(p.x);
    LogitObservations obs = observations(p, s);
    obs.x.first = nullptr;
    obs.packed = &rows;
    Vector cache_ref;
    const double L_ref = function_logit_1(p.b, p.N, s.n, s.K, p.y, p.x, cache_ref, p.w.data());
    const Vector g_ref = dfunction_logit_1(p.N, s.n, s.K, p.y, p.x, cache_ref, p.w.data());
    const Matrix H_ref = d2function_logit(p.b, p.N, s.n, s.K, p.x, p.w.data());
    for (const auto& [name, kernel] : values) {
      SCOPED_TRACE(name + " n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
      Vector cache(s.n, -7.0);
      Vector g(s.K, -7.0);
      EXPECT_TRUE(same_bits(kernel(obs, p.b, cache, g), L_ref));
      EXPECT_TRUE(same_bits(cache, cache_ref));
      EXPECT_TRUE(s.scale > 1 ? same_bits_or_both_nan(g, g_ref) : same_bits(g, g_ref));
    }
    for (const auto& [name, kernel] : seconds) {
      SCOPED_TRACE(name + " second derivatives n=" + std::to_string(s.n));
      EXPECT_TRUE(same_bits(kernel(obs, p.b), H_ref));
    }
    // Two evaluations of one batch, the second at another point.
    Vector b2 = p.b;
    for (double& v : b2) v = -0.5 * v;
    Vector cache_ref2;
    const double L_ref2 = function_logit_1(b2, p.N, s.n, s.K, p.y, p.x, cache_ref2, p.w.data());
    const Vector g_ref2 = dfunction_logit_1(p.N, s.n, s.K, p.y, p.x, cache_ref2, p.w.data());
    std::vector<Vector> caches(2);
    std::vector<Vector> gradients(2);
    std::vector<LogitEvaluation> batch{{obs, p.b.data(), &caches[0], &gradients[0], 0.0},
                                       {obs, b2.data(), &caches[1], &gradients[1], 0.0}};
    logit_values_and_gradients(batch);
    SCOPED_TRACE("batch n=" + std::to_string(s.n));
    EXPECT_TRUE(same_bits(batch[0].value, L_ref));
    EXPECT_TRUE(same_bits(batch[1].value, L_ref2));
    EXPECT_TRUE(same_bits(caches[1], cache_ref2));
    EXPECT_TRUE(s.scale > 1 ? same_bits_or_both_nan(gradients[1], g_ref2)
                            : same_bits(gradients[1], g_ref2));
  }
}

}  // namespace
