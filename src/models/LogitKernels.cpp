/*
 * Computes a block's weighted logit objective, gradient and second derivatives. The entry points
 * pick the AVX2 variant when the processor has it and otherwise go to the plain namespace, which
 * takes stored rows through the reference loops and packed rows through stretch-wise forms of
 * them. The value step comes first, since it fills the probability cache that the gradient step
 * reads. Floating-point sums depend on order, so the plain loops keep the row order, the grouping
 * of factors and a single division by N at the end; changing one could change the bits.
 */
#include "models/LogitKernels.h"

#include <algorithm>
#include <cmath>

#include "foundation/CpuFeatures.h"
#include "foundation/Logistic.h"
#include "models/LogitKernelsAvx2.h"

namespace {

// P(y = 1 | x) = logistic(x b).
double probability(const double* x, const double* b, int K) {
  return logistic(internal_product(x, b, K));
}

// The plain loops of function_logit_1 followed by dfunction_logit_1 over packed rows, formed a
// stretch at a time: every sum takes the rows in the same order, so the bits are the same.
double value_and_gradient_packed(const LogitObservations& obs, std::span<const double> b,
                                 Vector& cache, Vector& g) {
  const int n_local = obs.x.rows;
  const int K = obs.x.width;
  cache = Vector(static_cast<std::size_t>(n_local));
  g.assign(static_cast<std::size_t>(K), 0.0);
  double L = 0.0;
  for_each_stretch(*obs.packed, K, [&](RowsView x, int first) {
    // The last stretch may reach past the block: with n_local = 100, first = 64 and 64 rows, m is
    // 36. A stretch starting beyond the block gives a negative m, and both loops do nothing.
    const int m = std::min(x.rows, n_local - first);
    for (int r = 0; r < m; ++r) {
      const int i = first + r;
      const double p = probability(x.row(r), b.data(), K);
      cache[i] = p;
      L = L + (obs.y[i] ? std::log(p) : std::log(1 - p)) * obs.w[i];
    }
    // The gradient loop can follow within the stretch because L and g are separate sums: both
    // still take the rows in order, and the rows are formed once for the two.
    for (int r = 0; r < m; ++r) {
      const int i = first + r;
      const double res = obs.y[i] ? 1 - cache[i] : -cache[i];
      const double* xi = x.row(r);
      for (int j = 0; j < K; ++j) g[j] = g[j] + (res * xi[j]) * obs.w[i];
    }
  });
  for (int j = 0; j < K; ++j) g[j] = g[j] / obs.N;
  return L / obs.N;
}

// The plain loop of d2function_logit over packed rows, a stretch at a time.
Matrix second_derivatives_packed(const LogitObservations& obs, std::span<const double> b) {
  const int n_local = obs.x.rows;
  const int K = obs.x.width;
  // H is only subtracted from, so the result relies on Matrix(K, K) starting at zero.
  Matrix H(K, K);
  for_each_stretch(*obs.packed, K, [&](RowsView x, int first) {
    const int m = std::min(x.rows, n_local - first);
    for (int r = 0; r < m; ++r) {
      const double* xi = x.row(r);
      const double wi = obs.w[first + r];
      const double p = probability(xi, b.data(), K);
      const double v = p * (1 - p);
      for (int j = 0; j < K; ++j) {
        double* hj = H.row(j);
        const double vx = v * xi[j];
        for (int k = j; k < K; ++k) hj[k] = hj[k] - (vx * xi[k]) * wi;
      }
    }
  });
  for (int j = 0; j < K; ++j) {
    for (int k = j + 1; k < K; ++k) H(k, j) = H(j, k);
  }
  for (int j = 0; j < K; ++j) {
    for (int k = 0; k < K; ++k) H(j, k) = H(j, k) / obs.N;
  }
  return H;
}

}  // namespace

double internal_product(const double* a, const double* c, int n) {
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum = a[j] * c[j] + sum;
  return sum;
}

double function_logit_1(std::span<const double> b, int N, int n_local, int K,
                        std::span<const char> y, RowsView x, Vector& cache, const double* w) {
  cache = Vector(static_cast<std::size_t>(n_local));
  double L = 0.0;
  for (int i = 0; i < n_local; ++i) {
    const double p = probability(x.row(i), b.data(), K);
    cache[i] = p;
    // Only the log of the observed outcome is taken. Adding both terms with factors y and 1 - y
    // would give 0 times minus infinity, which is not a number, when p is exactly 1 and y is 1.
    L = L + (y[i] ? std::log(p) : std::log(1 - p)) * w[i];
  }
  return L / N;
}

Vector dfunction_logit_1(int N, int n_local, int K, std::span<const char> y, RowsView x,
                         const Vector& cache, const double* w) {
  Vector g(static_cast<std::size_t>(K), 0.0);
  for (int i = 0; i < n_local; ++i) {
    // This is y - p: for p = 0.3 the residual is 0.7 with the flag set and -0.3 without. The cache
    // must come from function_logit_1 on the same rows.
    const double r = y[i] ? 1 - cache[i] : -cache[i];
    const double* xi = x.row(i);
    for (int j = 0; j < K; ++j) g[j] = g[j] + (r * xi[j]) * w[i];
  }
  for (int j = 0; j < K; ++j) g[j] = g[j] / N;
  return g;
}

Matrix d2function_logit(std::span<const double> b, int N, int n_local, int K, RowsView x,
                        const double* w) {
  Matrix H(K, K);
  for (int i = 0; i < n_local; ++i) {
    const double* xi = x.row(i);
    const double p = probability(xi, b.data(), K);
    // For p = 0.2, x = (1, 2) and weight 1, v is 0.16 and the upper triangle loses 0.16, 0.32 and
    // 0.64. Starting at k = j takes 3240 updates a row instead of 6400 at K = 80.
    const double v = p * (1 - p);
    for (int j = 0; j < K; ++j) {
      double* hj = H.row(j);
      const double vx = v * xi[j];
      for (int k = j; k < K; ++k) hj[k] = hj[k] - (vx * xi[k]) * w[i];
    }
  }
  // The lower triangle is never updated on its own, so copying the upper triangle once at the
  // end gives the same values as mirroring after every update.
  for (int j = 0; j < K; ++j) {
    for (int k = j + 1; k < K; ++k) H(k, j) = H(j, k);
  }
  for (int j = 0; j < K; ++j) {
    for (int k = 0; k < K; ++k) H(j, k) = H(j, k) / N;
  }
  return H;
}

double logit_value_and_gradient(const LogitObservations& obs, std::span<const double> b,
                                Vector& cache, Vector& g) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) {
    // The AVX2 code gets bare pointers, so both vectors are sized before data() is taken; a resize
    // afterwards could move them.
    cache.resize(static_cast<std::size_t>(obs.x.rows));
    g.resize(static_cast<std::size_t>(obs.x.width));
    return avx2::logit_value_and_gradient(obs, b.data(), cache.data(), g.data());
  }
#endif
  return plain::logit_value_and_gradient(obs, b, cache, g);
}

double plain::logit_value_and_gradient(const LogitObservations& obs, std::span<const double> b,
                                       Vector& cache, Vector& g) {
  if (obs.packed != nullptr) return value_and_gradient_packed(obs, b, cache, g);
  const int n_local = obs.x.rows;
  const int K = obs.x.width;
  const std::span<const char> y(obs.y, static_cast<std::size_t>(n_local));
  const double value = function_logit_1(b, obs.N, n_local, K, y, obs.x, cache, obs.w);
  g = dfunction_logit_1(obs.N, n_local, K, y, obs.x, cache, obs.w);
  return value;
}

Matrix plain::logit_second_derivatives(const LogitObservations& obs, std::span<const double> b) {
  if (obs.packed != nullptr) return second_derivatives_packed(obs, b);
  return d2function_logit(b, obs.N, obs.x.rows, obs.x.width, obs.x, obs.w);
}

void logit_values_and_gradients(std::span<LogitEvaluation> evaluations) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) {
    for (LogitEvaluation& e : evaluations) {
      e.cache->resize(static_cast<std::size_t>(e.obs.x.rows));
      e.g->resize(static_cast<std::size_t>(e.obs.x.width));
    }
    avx2::logit_values_and_gradients(evaluations);
    return;
  }
#endif
  // One cache may serve the whole batch here, since each gradient is formed before the next
  // evaluation overwrites the probabilities.
  for (LogitEvaluation& e : evaluations) {
    const std::span<const double> b(e.b, static_cast<std::size_t>(e.obs.x.width));
    e.value = logit_value_and_gradient(e.obs, b, *e.cache, *e.g);
  }
}

Matrix logit_second_derivatives(const LogitObservations& obs, std::span<const double> b) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return avx2::logit_second_derivatives(obs, b.data());
#endif
  return plain::logit_second_derivatives(obs, b);
}
