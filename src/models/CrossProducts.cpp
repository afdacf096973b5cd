#include "models/CrossProducts.h"

#include "models/CpuFeatures.h"
#if defined(__x86_64__)
#include "models/Avx2Rows.h"
#endif

namespace {

// Adds row t's products to the upper triangle of S and to v.
void add_row(const double* xt, double yt, int K, Matrix& S, Vector& v) {
  for (int i = 0; i < K; ++i) {
    double* si = S.row(i);
    const double xi = xt[i];
    for (int j = i; j < K; ++j) si[j] = si[j] + xi * xt[j];
    v[i] = v[i] + xt[i] * yt;
  }
}

void mirror(Matrix& S, int K) {
  for (int i = 0; i < K; ++i) {
    for (int j = i + 1; j < K; ++j) S(j, i) = S(i, j);
  }
}

}  // namespace

CrossProducts cross_products_portable(const double* x, long ld, const double* y, int n, int K) {
  CrossProducts c{Matrix(K, K), Vector(static_cast<std::size_t>(K), 0.0)};
  for (int t = 0; t < n; ++t) add_row(x + t * ld, y[t], K, c.S, c.v);
  mirror(c.S, K);
  return c;
}

#if defined(__x86_64__)

namespace {

// s_c <- s_c + x_tc a_t for the 8 rows t in order, for chunks side by side, where a_t is entry
// `at` of row t (a regressor for S, or y for v).
template <int chunks, bool masked_last>
struct CrossStep {
  __attribute__((target("avx2"))) static void run(int k, double* s, const double* xb, long ld,
                                                  const double* a, long a_stride, __m256i mask) {
    __m256d acc[chunks];
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) acc[c] = _mm256_loadu_pd(s + k + 4 * c);
#pragma GCC unroll 8
    for (int t = 0; t < 8; ++t) {
      const __m256d at = _mm256_broadcast_sd(a + t * a_stride);
      const double* xt = xb + t * ld + k;
#pragma GCC unroll 4
      for (int c = 0; c < chunks; ++c) {
        const __m256d xv = (masked_last && c == chunks - 1)
                               ? avx2_rows::load_chunk<true>(xt + 4 * c, mask)
                               : avx2_rows::load_chunk<false>(xt + 4 * c, mask);
        acc[c] = _mm256_add_pd(acc[c], _mm256_mul_pd(at, xv));
      }
    }
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) _mm256_storeu_pd(s + k + 4 * c, acc[c]);
  }
};

}  // namespace

// S and v are accumulated with rows padded to whole 4-column chunks; a chunk that starts left of
// the diagonal also updates a few lower-triangle elements, which the mirroring overwrites.
__attribute__((target("avx2"))) CrossProducts cross_products_avx2(const double* x, long ld,
                                                                  const double* y, int n, int K) {
  const int Kp = (K + 3) & ~3;
  const __m256i mask = avx2_rows::tail_mask(K);
  Matrix Sp(K, Kp);
  Vector vp(static_cast<std::size_t>(Kp), 0.0);
  const int blocks = n / 8;
  for (int blk = 0; blk < blocks; ++blk) {
    const double* xb = x + 8 * blk * ld;
    if (blk + 5 <= blocks) avx2_rows::prefetch8(xb + 32 * ld, ld, K);
    for (int i = 0; i < K; ++i) {
      avx2_rows::over_chunks<CrossStep>(i & ~3, K, Kp, Sp.row(i), xb, ld, xb + i, ld, mask);
    }
    avx2_rows::over_chunks<CrossStep>(0, K, Kp, vp.data(), xb, ld, y + 8 * blk, 1L, mask);
  }
  CrossProducts c{Matrix(K, K), Vector(vp.begin(), vp.begin() + K)};
  for (int i = 0; i < K; ++i) {
    for (int j = i; j < K; ++j) c.S(i, j) = Sp(i, j);
  }
  for (int t = 8 * blocks; t < n; ++t) add_row(x + t * ld, y[t], K, c.S, c.v);
  mirror(c.S, K);
  return c;
}

#else

CrossProducts cross_products_avx2(const double* x, long ld, const double* y, int n, int K) {
  return cross_products_portable(x, ld, y, n, K);
}

#endif

CrossProducts cross_products(const double* x, long ld, const double* y, int n, int K) {
  if (cpu_has_avx2()) return cross_products_avx2(x, ld, y, n, K);
  return cross_products_portable(x, ld, y, n, K);
}
