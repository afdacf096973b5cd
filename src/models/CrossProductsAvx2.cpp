#include "models/CrossProductsAvx2.h"

#if defined(__x86_64__)

#include "foundation/Avx2Rows.h"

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
// group of each call, which nothing prefetched, is copied too, because the copy reads it in row
// order, which the hardware streams, where the tiles would read it column-wise from memory.
void avx2::add_cross_products(const PaddedSums& sums, RowsView x_rows, const double* y) {
  const double* x = x_rows.first;
  const long ld = x_rows.stride;
  const int n = x_rows.rows;
  const int K = sums.K;
  const int Kp = sums.Kp;
  double* Sp = sums.S;
  double* xr = sums.group;
  constexpr int kBatch = kCrossProductGroup;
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
    add_group_avx2(Sp, sums.v, K, Kp, g, next > 0 ? xs + m * ld : xs, ld, next);
  }
}

#endif
