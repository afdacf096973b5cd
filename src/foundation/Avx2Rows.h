#pragma once
// AVX2 building blocks for kernels that work on 8 rows of a row-major matrix at once. Each lane
// of a result holds one row and keeps that row's own order of operations, so a lane's value has
// exactly the bits of the scalar loop for its row. Include only from code compiled for AVX2
// (functions marked target("avx2")) and call only after cpu_has_avx2() said yes.
#include <immintrin.h>

namespace avx2_rows {

#define ED_AVX2 __attribute__((target("avx2")))

// Four rows r0..r3 at columns k..k+3 turned into four vectors, one per column, lane l from r_l.
struct Columns4 {
  __m256d c0, c1, c2, c3;
};

ED_AVX2 inline Columns4 transpose4(const double* r0, const double* r1, const double* r2,
                                   const double* r3, int k) {
  const __m256d t0 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(r0 + k)), _mm_loadu_pd(r2 + k), 1);
  const __m256d t1 =
      _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(r1 + k)), _mm_loadu_pd(r3 + k), 1);
  const __m256d t2 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(r0 + k + 2)),
                                          _mm_loadu_pd(r2 + k + 2), 1);
  const __m256d t3 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(r1 + k + 2)),
                                          _mm_loadu_pd(r3 + k + 2), 1);
  return {_mm256_unpacklo_pd(t0, t1), _mm256_unpackhi_pd(t0, t1), _mm256_unpacklo_pd(t2, t3),
          _mm256_unpackhi_pd(t2, t3)};
}

// sum <- sum + a * b: the product is rounded, then added (no fused multiply-add). The operands
// stand in the order the compiler gives the scalar loops, so that even the sign of a NaN that
// meets another NaN comes out the same.
ED_AVX2 inline __m256d add_product(__m256d sum, __m256d a, __m256d b) {
  return _mm256_add_pd(sum, _mm256_mul_pd(a, b));
}

// Lane values of column k of rows r[0..7]: the rows' entries, or (with kScaled) each times its
// lane's factor, p_l * x_lk, formed as one product as a stored p-times-x entry would be.
template <bool kScaled>
ED_AVX2 inline __m256d lane_terms(__m256d factor, __m256d column) {
  if constexpr (kScaled) {
    return _mm256_mul_pd(factor, column);
  } else {
    return column;
  }
}

// lo/hi (lanes 0-3 / 4-7) <- lo/hi + t_lk * b_k for k = 0..n-1 in order, with t_lk = r[l][k]
// (or p_l * r[l][k] with kScaled, p_l in plo/phi): each lane continues its own sum in column order.
//
// Always inlined, with the sums in local variables: an out-of-line copy writing through the
// references would have to store them and reload the row pointers at every step (a vector type
// may alias anything).
template <bool kScaled = false>
__attribute__((always_inline)) ED_AVX2 inline void accumulate8(const double* const* rows,
                                                               const double* b, int n,
                                                               __m256d& lo_sum, __m256d& hi_sum,
                                                               __m256d plo = __m256d{},
                                                               __m256d phi = __m256d{}) {
  const double* const r[8] = {rows[0], rows[1], rows[2], rows[3],
                              rows[4], rows[5], rows[6], rows[7]};
  __m256d lo = lo_sum;
  __m256d hi = hi_sum;
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const Columns4 a = transpose4(r[0], r[1], r[2], r[3], k);
    const Columns4 c = transpose4(r[4], r[5], r[6], r[7], k);
    const __m256d b0 = _mm256_broadcast_sd(b + k);
    const __m256d b1 = _mm256_broadcast_sd(b + k + 1);
    const __m256d b2 = _mm256_broadcast_sd(b + k + 2);
    const __m256d b3 = _mm256_broadcast_sd(b + k + 3);
    lo = add_product(lo, lane_terms<kScaled>(plo, a.c0), b0);
    hi = add_product(hi, lane_terms<kScaled>(phi, c.c0), b0);
    lo = add_product(lo, lane_terms<kScaled>(plo, a.c1), b1);
    hi = add_product(hi, lane_terms<kScaled>(phi, c.c1), b1);
    lo = add_product(lo, lane_terms<kScaled>(plo, a.c2), b2);
    hi = add_product(hi, lane_terms<kScaled>(phi, c.c2), b2);
    lo = add_product(lo, lane_terms<kScaled>(plo, a.c3), b3);
    hi = add_product(hi, lane_terms<kScaled>(phi, c.c3), b3);
  }
  for (; k < n; ++k) {
    const __m256d bk = _mm256_broadcast_sd(b + k);
    lo = add_product(
        lo, lane_terms<kScaled>(plo, _mm256_set_pd(r[3][k], r[2][k], r[1][k], r[0][k])), bk);
    hi = add_product(
        hi, lane_terms<kScaled>(phi, _mm256_set_pd(r[7][k], r[6][k], r[5][k], r[4][k])), bk);
  }
  lo_sum = lo;
  hi_sum = hi;
}

// Linear indices s_r = sum_j x_rj b_j of the 8 rows starting at x (row stride ld), each summed
// from 0 in column order j = 0..n-1, written to s[0..7].
ED_AVX2 inline void dot8(const double* x, long ld, const double* b, int n, double* s) {
  const double* r[8];
  for (int l = 0; l < 8; ++l) r[l] = x + l * ld;
  __m256d lo = _mm256_setzero_pd();
  __m256d hi = _mm256_setzero_pd();
  accumulate8(r, b, n, lo, hi);
  _mm256_storeu_pd(s, lo);
  _mm256_storeu_pd(s + 4, hi);
}

// s_l = sum_j r_l[j] c_l[j] for the 8 lanes l, each lane with its own row r_l and its own
// coefficients c_l, each sum from 0 in column order j = 0..n-1, written to s[0..7].
ED_AVX2 inline void dot8_lanes(const double* const* r, const double* const* c, int n, double* s) {
  __m256d lo = _mm256_setzero_pd();
  __m256d hi = _mm256_setzero_pd();
  int k = 0;
  for (; k + 4 <= n; k += 4) {
    const Columns4 a = transpose4(r[0], r[1], r[2], r[3], k);
    const Columns4 ca = transpose4(c[0], c[1], c[2], c[3], k);
    lo = add_product(lo, a.c0, ca.c0);
    lo = add_product(lo, a.c1, ca.c1);
    lo = add_product(lo, a.c2, ca.c2);
    lo = add_product(lo, a.c3, ca.c3);
    const Columns4 e = transpose4(r[4], r[5], r[6], r[7], k);
    const Columns4 ce = transpose4(c[4], c[5], c[6], c[7], k);
    hi = add_product(hi, e.c0, ce.c0);
    hi = add_product(hi, e.c1, ce.c1);
    hi = add_product(hi, e.c2, ce.c2);
    hi = add_product(hi, e.c3, ce.c3);
  }
  for (; k < n; ++k) {
    lo = add_product(lo, _mm256_set_pd(r[3][k], r[2][k], r[1][k], r[0][k]),
                     _mm256_set_pd(c[3][k], c[2][k], c[1][k], c[0][k]));
    hi = add_product(hi, _mm256_set_pd(r[7][k], r[6][k], r[5][k], r[4][k]),
                     _mm256_set_pd(c[7][k], c[6][k], c[5][k], c[4][k]));
  }
  _mm256_storeu_pd(s, lo);
  _mm256_storeu_pd(s + 4, hi);
}

// Brings the n columns of the row at x towards the first-level cache.
ED_AVX2 inline void prefetch_row(const double* x, int n) {
  const char* first = reinterpret_cast<const char*>(x);
  const char* end = reinterpret_cast<const char*>(x + n);
  for (const char* p = first; p < end; p += 64) _mm_prefetch(p, _MM_HINT_T0);
  _mm_prefetch(end - 1, _MM_HINT_T0);
}

// Lanes of a 4-column chunk that lie inside a row of K columns, for the chunk at K & ~3.
ED_AVX2 inline __m256i tail_mask(int K) {
  const int inside = K & 3;
  return _mm256_set_epi64x(inside > 3 ? -1 : 0, inside > 2 ? -1 : 0, inside > 1 ? -1 : 0,
                           inside > 0 ? -1 : 0);
}

// x[k..k+3]; the lanes past the row end of the masked last chunk read nothing and give 0.
template <bool masked>
ED_AVX2 inline __m256d load_chunk(const double* x, __m256i mask) {
  if constexpr (masked) {
    return _mm256_maskload_pd(x, mask);
  } else {
    return _mm256_loadu_pd(x);
  }
}

// Runs Step<chunks, masked_last>::run(k, args...) over the 4-column chunks from column k to the
// padded row end Kp = (K + 3) & ~3, four chunks at a time; the last group holds the partial chunk
// (masked) when K is not a multiple of 4.
template <template <int, bool> class Step, typename... Args>
ED_AVX2 inline void over_chunks(int k, int K, int Kp, Args... args) {
  int remaining = (Kp - k) / 4;
  const bool partial = (K & 3) != 0;
  while (remaining > 4) {
    Step<4, false>::run(k, args...);
    k += 16;
    remaining -= 4;
  }
  switch (remaining * 2 + (partial ? 1 : 0)) {
    case 2:
      Step<1, false>::run(k, args...);
      break;
    case 3:
      Step<1, true>::run(k, args...);
      break;
    case 4:
      Step<2, false>::run(k, args...);
      break;
    case 5:
      Step<2, true>::run(k, args...);
      break;
    case 6:
      Step<3, false>::run(k, args...);
      break;
    case 7:
      Step<3, true>::run(k, args...);
      break;
    case 8:
      Step<4, false>::run(k, args...);
      break;
    case 9:
      Step<4, true>::run(k, args...);
      break;
    default:
      break;
  }
}

#undef ED_AVX2

}  // namespace avx2_rows
