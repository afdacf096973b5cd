/*
 * Computes logistic threshold probabilities, drawn categories and design-row products one row at a
 * time, writing results to caller-owned arrays. Each public function picks between the AVX2
 * variant and the plain loop on every call. The AVX2 probability and design-row passes hand their
 * last n mod 8 rows back to these loops, so both paths must round identically.
 */
#include "estimation/EstimationKernels.h"

#include <algorithm>
#include <cmath>

#include "estimation/EstimationKernelsAvx2.h"
#include "foundation/CpuFeatures.h"
#include "foundation/Logistic.h"
#include "optimiser/Maximize.h"

double design_row_product(const double* x, int kx, double p, std::span<const double> b) {
  const int d = static_cast<int>(b.size());
  double sum = 0.0;
  const int x_end = std::min(d, kx);
  for (int j = 0; j < x_end; ++j) sum += x[j] * b[j];
  // With kx = 2 and d = 6, b[0..1] meet x, b[2..3] meet p x, and b[4], b[5] meet p^2, p^3. A
  // shorter b just cuts the later parts off.
  const int px_end = std::min(d, 2 * kx);
  for (int j = kx; j < px_end; ++j) sum += (p * x[j - kx]) * b[j];
  double power = p;
  for (int j = 2 * kx; j < d; ++j) {
    power = power * p;
    sum += power * b[j];
  }
  return sum;
}

void reference::threshold_probabilities(RowsView z, const int* category, const Matrix& set,
                                        double* hi, double* lo) {
  for (int i = 0; i < z.rows; ++i) {
    const double* zi = z.row(i);
    const int j = category[i];
    hi[i] = logistic(Maximize::internal_product(zi, set.row(j), z.width));
    if (lo != nullptr) {
      // Category 0 has no lower threshold, so the test also keeps set.row(-1) from being read.
      lo[i] = j == 0 ? 0.0 : logistic(Maximize::internal_product(zi, set.row(j - 1), z.width));
    }
  }
}

void reference::hours_categories(RowsView z, const double* pit, const Matrix& set, int k_prime,
                                 int* out) {
  for (int i = 0; i < z.rows; ++i) {
    const double* zi = z.row(i);
    const double v = pit[i];
    out[i] = k_prime;
    for (int j = 0; j < k_prime; ++j) {
      const double f = logistic(Maximize::internal_product(zi, set.row(j), z.width));
      // The bound is inclusive: with f = 0.2, 0.5, 0.9, v = 0.5 gives 1 and v = 0.6 gives 2.
      if (v <= f) {
        out[i] = j;
        break;
      }
    }
  }
}

void reference::design_row_products(RowsView x, const double* p, std::span<const double> b,
                                    const unsigned char* needed, double* v) {
  for (int i = 0; i < x.rows; ++i) {
    // Skipped rows keep their old v[i] here, whereas the AVX2 blocks may overwrite them.
    if (needed == nullptr || needed[i]) v[i] = design_row_product(x.row(i), x.width, p[i], b);
  }
}

void threshold_probabilities(RowsView z, const int* category, const Matrix& set, double* hi,
                             double* lo) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return avx2::threshold_probabilities(z, category, set, hi, lo);
#endif
  reference::threshold_probabilities(z, category, set, hi, lo);
}

void hours_categories(RowsView z, const double* pit, const Matrix& set, int k_prime, int* out) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return avx2::hours_categories(z, pit, set, k_prime, out);
#endif
  reference::hours_categories(z, pit, set, k_prime, out);
}

void design_row_products(RowsView x, const double* p, std::span<const double> b,
                         const unsigned char* needed, double* v) {
#if defined(__x86_64__)
  if (cpu_has_avx2()) return avx2::design_row_products(x, p, b, needed, v);
#endif
  reference::design_row_products(x, p, b, needed, v);
}
