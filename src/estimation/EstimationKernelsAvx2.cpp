#include "estimation/EstimationKernelsAvx2.h"

#if defined(__x86_64__)

#include <algorithm>
#include <cmath>
#include <vector>

#include "foundation/Avx2Rows.h"
#include "foundation/Logistic.h"

#define ED_AVX2 __attribute__((target("avx2")))

ED_AVX2 void avx2::threshold_probabilities(RowsView rows, const int* category, const Matrix& set,
                                           double* hi, double* lo) {
  const double* z = rows.first;
  const long ld = rows.stride;
  const int n = rows.rows;
  const int kz = rows.width;
  const double* r[8];
  const double* c[8];
  double s[8];
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    for (int l = 0; l < 8; ++l) {
      r[l] = z + (i + l) * ld;
      c[l] = set.row(category[i + l]);
    }
    avx2_rows::dot8_lanes(r, c, kz, s);
    for (int l = 0; l < 8; ++l) hi[i + l] = logistic(s[l]);
    if (lo == nullptr) continue;
    bool any_above_zero = false;
    for (int l = 0; l < 8; ++l) {
      const int j = category[i + l];
      any_above_zero = any_above_zero || j > 0;
      c[l] = set.row(j > 0 ? j - 1 : 0);  // lanes of category 0 compute a value left unused
    }
    if (any_above_zero) avx2_rows::dot8_lanes(r, c, kz, s);
    for (int l = 0; l < 8; ++l) lo[i + l] = category[i + l] == 0 ? 0.0 : logistic(s[l]);
  }
  reference::threshold_probabilities(rows.slice(i, n - i), category + i, set, hi + i,
                                     lo == nullptr ? nullptr : lo + i);
}

namespace {

// s[4q + t] = z . c_(j0 + 4q + t) for q < Q, t < 4: the coefficient sets side by side, with
// column k of the transposed set at set_t + k * stride; every lane sums its own threshold in
// column order from 0.
template <int Q>
ED_AVX2 inline void thresholds_side_by_side(const double* z, int kz, const double* set_t,
                                            long stride, double* s) {
  using avx2_rows::add_product;
  // Named accumulators (not an array) so that they stay in registers.
  __m256d a0 = _mm256_setzero_pd();
  __m256d a1 = _mm256_setzero_pd();
  __m256d a2 = _mm256_setzero_pd();
  __m256d a3 = _mm256_setzero_pd();
  for (int k = 0; k < kz; ++k) {
    const __m256d zk = _mm256_broadcast_sd(z + k);
    const double* column = set_t + k * stride;
    a0 = add_product(a0, zk, _mm256_loadu_pd(column));
    if constexpr (Q > 1) a1 = add_product(a1, zk, _mm256_loadu_pd(column + 4));
    if constexpr (Q > 2) a2 = add_product(a2, zk, _mm256_loadu_pd(column + 8));
    if constexpr (Q > 3) a3 = add_product(a3, zk, _mm256_loadu_pd(column + 12));
  }
  _mm256_storeu_pd(s, a0);
  if constexpr (Q > 1) _mm256_storeu_pd(s + 4, a1);
  if constexpr (Q > 2) _mm256_storeu_pd(s + 8, a2);
  if constexpr (Q > 3) _mm256_storeu_pd(s + 12, a3);
}

}  // namespace

// One row at a time, its thresholds side by side: the linear indices of up to 16 thresholds
// at once from a transposed copy of the set, the next 16 only when none of these matched. The
// logistic and the test run in threshold order and stop at the first match, as in the plain loop.
ED_AVX2 void avx2::hours_categories(RowsView rows, const double* pit, const Matrix& set,
                                    int k_prime, int* out) {
  const double* z = rows.first;
  const long ld = rows.stride;
  const int n = rows.rows;
  const int kz = rows.width;
  if (k_prime <= 0) {
    for (int i = 0; i < n; ++i) out[i] = k_prime;
    return;
  }
  const int padded = (k_prime + 3) & ~3;
  std::vector<double> set_t(static_cast<std::size_t>(kz) * padded, 0.0);
  for (int j = 0; j < k_prime; ++j) {
    for (int k = 0; k < kz; ++k) set_t[static_cast<std::size_t>(k) * padded + j] = set(j, k);
  }
  constexpr int kBlock = 16;
  double s[kBlock];
  for (int i = 0; i < n; ++i) {
    const double* zi = z + i * ld;
    const double v = pit[i];
    int category = k_prime;
    for (int j0 = 0; j0 < k_prime && category == k_prime; j0 += kBlock) {
      const double* block = set_t.data() + j0;
      switch (std::min(kBlock, padded - j0) / 4) {
        case 1:
          thresholds_side_by_side<1>(zi, kz, block, padded, s);
          break;
        case 2:
          thresholds_side_by_side<2>(zi, kz, block, padded, s);
          break;
        case 3:
          thresholds_side_by_side<3>(zi, kz, block, padded, s);
          break;
        default:
          thresholds_side_by_side<4>(zi, kz, block, padded, s);
          break;
      }
      const int end = std::min(k_prime, j0 + kBlock);
      for (int j = j0; j < end; ++j) {
        if (v <= logistic(s[j - j0])) {
          category = j;
          break;
        }
      }
    }
    out[i] = category;
  }
}

ED_AVX2 void avx2::design_row_products(RowsView rows, const double* p,
                                       std::span<const double> coefficients,
                                       const unsigned char* needed, double* v) {
  const double* x = rows.first;
  const long ld = rows.stride;
  const int n = rows.rows;
  const int kx = rows.width;
  const double* b = coefficients.data();
  const int d = static_cast<int>(coefficients.size());
  using avx2_rows::add_product;
  const int x_end = std::min(d, kx);
  const int px_count = std::max(0, std::min(d, 2 * kx) - kx);
  const double* r[8];
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    if (needed != nullptr) {
      bool any = false;
      for (int l = 0; l < 8; ++l) any = any || needed[i + l] != 0;
      if (!any) continue;
    }
    for (int l = 0; l < 8; ++l) r[l] = x + (i + l) * ld;
    __m256d lo = _mm256_setzero_pd();
    __m256d hi = _mm256_setzero_pd();
    // The X part, x_j b_j, then the p x part, (p x_m) b_(kx + m), each lane in index order.
    avx2_rows::accumulate8(r, b, x_end, lo, hi);
    const __m256d plo = _mm256_loadu_pd(p + i);
    const __m256d phi = _mm256_loadu_pd(p + i + 4);
    avx2_rows::accumulate8<true>(r, b + kx, px_count, lo, hi, plo, phi);
    // The powers p^2, p^3, ...
    __m256d power_lo = plo;
    __m256d power_hi = phi;
    for (int j = 2 * kx; j < d; ++j) {
      const __m256d bj = _mm256_broadcast_sd(b + j);
      power_lo = _mm256_mul_pd(power_lo, plo);
      power_hi = _mm256_mul_pd(power_hi, phi);
      lo = add_product(lo, power_lo, bj);
      hi = add_product(hi, power_hi, bj);
    }
    _mm256_storeu_pd(v + i, lo);
    _mm256_storeu_pd(v + i + 4, hi);
  }
  reference::design_row_products(rows.slice(i, n - i), p + i, coefficients,
                                 needed == nullptr ? nullptr : needed + i, v + i);
}

#undef ED_AVX2

#endif
