#include "models/CrossProducts.h"

#include <cstddef>
#include <cstdint>

#include "foundation/CpuFeatures.h"
#if defined(__x86_64__)
#include "foundation/Avx2Rows.h"
#endif

namespace {

// Adds row t's products to the upper triangle of S (row stride ld_s) and to v.
void add_row(const double* xt, double yt, int K, double* S, int ld_s, double* v) {
  for (int i = 0; i < K; ++i) {
    double* si = S + static_cast<std::size_t>(i) * ld_s;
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

// Rows handled together by the AVX2 path: 32 rows of 80 regressors (20 KiB) stay in the
// first-level cache while every tile of S streams them.
constexpr int kBatch = 32;

// The first element of `data` on a 64-byte cache line (storage is allocated kLineDoubles
// longer), so that no 4-double chunk of a row of Kp doubles straddles two lines.
constexpr std::size_t kLineDoubles = 8;
template <typename T>
T* line_aligned(T* data) {
  const auto address = reinterpret_cast<std::uintptr_t>(data);
  return data + (64 - address % 64) % 64 / sizeof(double);
}

}  // namespace

CrossProducts cross_products_portable(const double* x, long ld, const double* y, int n, int K) {
  CrossProducts c{Matrix(K, K), Vector(static_cast<std::size_t>(K), 0.0)};
  for (int t = 0; t < n; ++t) add_row(x + t * ld, y[t], K, c.S.data(), K, c.v.data());
  mirror(c.S, K);
  return c;
}

CrossProductSums::CrossProductSums(int K) : CrossProductSums(K, cpu_has_avx2()) {}

CrossProductSums::CrossProductSums(int K, bool use_avx2)
    : K(K),
      Kp((K + 3) & ~3),
      use_avx2(use_avx2),
      S(static_cast<std::size_t>(Kp) * Kp + kLineDoubles, 0.0),
      v(static_cast<std::size_t>(Kp), 0.0),
      batch(use_avx2 ? static_cast<std::size_t>(kBatch) * Kp + kLineDoubles : 0, 0.0) {}

CrossProducts CrossProductSums::result() const {
  CrossProducts c{Matrix(K, K), Vector(v.begin(), v.begin() + K)};
  const double* Sp = line_aligned(S.data());
  for (int i = 0; i < K; ++i) {
    for (int j = i; j < K; ++j) c.S(i, j) = Sp[static_cast<std::size_t>(i) * Kp + j];
  }
  mirror(c.S, K);
  return c;
}

#if defined(__x86_64__)

namespace {

#define ED_AVX2 __attribute__((target("avx2")))

// Where a group of m rows is read from: row l starts at rows + l * stride and holds at least
// Kp doubles (the rows themselves when K is a whole number of chunks, else the padded copies).
struct RowGroup {
  const double* rows;
  long stride;
  const double* y;
  int m;
};

// One tile of the padded S, rows i0..i0+3 by the 4-column chunks at k0, k0 + 4, ... (chunks of
// them), held in registers while the group's rows go through in order:
// s_ik <- s_ik + x_li x_lk for l = 0..m-1. With_v also carries v's chunks at k0 as a fifth row,
// v_k <- v_k + x_lk y_l.
template <int chunks, bool with_v>
ED_AVX2 inline __attribute__((always_inline)) void cross_tile(double* Sp, double* vp, int Kp,
                                                              int i0, int k0, RowGroup g) {
  __m256d s[4][chunks];
  __m256d sv[chunks];
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) s[a][c] = _mm256_loadu_pd(Sp + (i0 + a) * Kp + k0 + 4 * c);
  }
  if constexpr (with_v) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) sv[c] = _mm256_loadu_pd(vp + k0 + 4 * c);
  }
#pragma GCC unroll 2
  for (int l = 0; l < g.m; ++l) {
    const double* xl = g.rows + l * g.stride;
    __m256d xv[chunks];
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) xv[c] = _mm256_loadu_pd(xl + k0 + 4 * c);
#pragma GCC unroll 4
    for (int a = 0; a < 4; ++a) {
      const __m256d xa = _mm256_broadcast_sd(xl + i0 + a);
#pragma GCC unroll 4
      for (int c = 0; c < chunks; ++c) s[a][c] = _mm256_add_pd(s[a][c], _mm256_mul_pd(xa, xv[c]));
    }
    if constexpr (with_v) {
      const __m256d yl = _mm256_broadcast_sd(g.y + l);
#pragma GCC unroll 4
      for (int c = 0; c < chunks; ++c) sv[c] = _mm256_add_pd(sv[c], _mm256_mul_pd(xv[c], yl));
    }
  }
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) _mm256_storeu_pd(Sp + (i0 + a) * Kp + k0 + 4 * c, s[a][c]);
  }
  if constexpr (with_v) {
#pragma GCC unroll 4
    for (int c = 0; c < chunks; ++c) _mm256_storeu_pd(vp + k0 + 4 * c, sv[c]);
  }
}

// The last chunk of S's columns (at k0) for the two row blocks i0..i0+3 and i1..i1+3, 8
// accumulators in registers while the group's rows go through in order, so that the chunk left
// over at the end of a row block is not worked with only 4 independent sums.
ED_AVX2 inline void cross_column_tile(double* Sp, int Kp, int i0, int i1, int k0, RowGroup g) {
  __m256d s[8];
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
    s[a] = _mm256_loadu_pd(Sp + (i0 + a) * Kp + k0);
    s[4 + a] = _mm256_loadu_pd(Sp + (i1 + a) * Kp + k0);
  }
#pragma GCC unroll 2
  for (int l = 0; l < g.m; ++l) {
    const double* xl = g.rows + l * g.stride;
    const __m256d xv = _mm256_loadu_pd(xl + k0);
#pragma GCC unroll 4
    for (int a = 0; a < 4; ++a) {
      s[a] = _mm256_add_pd(s[a], _mm256_mul_pd(_mm256_broadcast_sd(xl + i0 + a), xv));
      s[4 + a] = _mm256_add_pd(s[4 + a], _mm256_mul_pd(_mm256_broadcast_sd(xl + i1 + a), xv));
    }
  }
#pragma GCC unroll 4
  for (int a = 0; a < 4; ++a) {
    _mm256_storeu_pd(Sp + (i0 + a) * Kp + k0, s[a]);
    _mm256_storeu_pd(Sp + (i1 + a) * Kp + k0, s[4 + a]);
  }
}

// The group's rows through every tile of the padded upper triangle: row block i0..i0+3 from
// the chunk of its diagonal to the row end in tiles of 8 columns (so a few elements below the
// diagonal are formed too and never read); v rides along with the first row block, which spans
// every column. A chunk left over at the end of a row block waits for the next one left over
// and the two go through together. The next group's `next` rows, ld apart from `ahead`, are
// prefetched a few at a time between the row blocks.
ED_AVX2 void add_group_avx2(double* Sp, double* vp, int K, int Kp, RowGroup g, const double* ahead,
                            long ld, int next) {
  const int blocks = Kp / 4;
  int prefetched = 0;
  int waiting = -1;  // a row block whose last chunk is still to do
  for (int b = 0; b < blocks; ++b) {
    const int upto = next * (b + 1) / blocks;
    for (; prefetched < upto; ++prefetched) avx2_rows::prefetch_row(ahead + prefetched * ld, K);
    const int i0 = 4 * b;
    int k0 = i0;
    if (b == 0) {
      for (; k0 + 8 <= Kp; k0 += 8) cross_tile<2, true>(Sp, vp, Kp, i0, k0, g);
      if (k0 < Kp) cross_tile<1, true>(Sp, vp, Kp, i0, k0, g);
      continue;
    }
    for (; k0 + 8 <= Kp; k0 += 8) cross_tile<2, false>(Sp, vp, Kp, i0, k0, g);
    if (k0 == Kp) continue;
    if (waiting < 0) {
      waiting = i0;
    } else {
      cross_column_tile(Sp, Kp, waiting, i0, k0, g);
      waiting = -1;
    }
  }
  if (waiting >= 0) cross_tile<1, false>(Sp, vp, Kp, waiting, Kp - 4, g);
}

// Copies m rows (K entries each, ld apart) into xr, Kp apart, the padding left at zero.
ED_AVX2 void copy_padded(const double* x, long ld, int m, int K, int Kp, double* xr) {
  const __m256i mask = avx2_rows::tail_mask(K);
  for (int l = 0; l < m; ++l) {
    const double* xl = x + l * ld;
    double* rl = xr + l * Kp;
    int j = 0;
    for (; j + 4 <= K; j += 4) _mm256_store_pd(rl + j, _mm256_loadu_pd(xl + j));
    if (j < K) _mm256_store_pd(rl + j, _mm256_maskload_pd(xl + j, mask));
  }
}

#undef ED_AVX2

}  // namespace

// Rows whose K entries fill whole chunks are read where they are once prefetched; others are
// first copied with zero padding, so that no chunk reads past a row's K entries. The first
// group of each call, which nothing prefetched, is copied too: the copy reads it in order, which
// the hardware streams far better than the tiles' column-wise reads from memory.
void CrossProductSums::add_rows(const double* x, long ld, const double* y, int n) {
  if (!use_avx2) {
    for (int t = 0; t < n; ++t) add_row(x + t * ld, y[t], K, line_aligned(S.data()), Kp, v.data());
    return;
  }
  double* Sp = line_aligned(S.data());
  double* xr = line_aligned(batch.data());
  for (int start = 0; start < n; start += kBatch) {
    const int m = n - start < kBatch ? n - start : kBatch;
    const int next = n - start - m < kBatch ? n - start - m : kBatch;
    const double* xs = x + start * ld;
    RowGroup g{xs, ld, y + start, m};
    if (Kp != K || start == 0) {
      copy_padded(xs, ld, m, K, Kp, xr);
      g.rows = xr;
      g.stride = Kp;
    }
    add_group_avx2(Sp, v.data(), K, Kp, g, next > 0 ? xs + m * ld : xs, ld, next);
  }
}

CrossProducts cross_products_avx2(const double* x, long ld, const double* y, int n, int K) {
  CrossProductSums sums(K, true);
  sums.add_rows(x, ld, y, n);
  return sums.result();
}

#else

void CrossProductSums::add_rows(const double* x, long ld, const double* y, int n) {
  for (int t = 0; t < n; ++t) add_row(x + t * ld, y[t], K, line_aligned(S.data()), Kp, v.data());
}

CrossProducts cross_products_avx2(const double* x, long ld, const double* y, int n, int K) {
  return cross_products_portable(x, ld, y, n, K);
}

#endif

CrossProducts cross_products(const double* x, long ld, const double* y, int n, int K) {
  CrossProductSums sums(K);
  sums.add_rows(x, ld, y, n);
  return sums.result();
}
