#pragma once
// Row passes of the estimation steps, bit for bit equal to the plain loops (the "portable"
// variants, which stay the reference).
//
// The AVX2 variants form several dot products at once, each lane summing its own pair of
// vectors in column order from 0 with every product rounded before it is added (no fused
// multiply-add): 8 rows at once, each with its own coefficient vector where the rows need
// different thresholds, for the probabilities and the design-row products; up to 16 thresholds
// of one row side by side for the hours categories, whose search stops early. Lambda(s) =
// e / (1 + e), e = exp(s), is the scalar library exp. Sums over rows are left to the callers,
// which keep them in row order. The dispatching functions pick AVX2 when the processor has it.
//
// Common arguments: z (or x) the first of n rows, ld the distance between rows; only the first
// kz (or kx) entries of a row are read. set: coefficient vectors, one per row of the matrix,
// of at least kz entries.
#include "foundation/Matrix.h"

// First-step probabilities. For each row i with threshold category c_i (0 <= c_i < set.rows()):
// hi[i] = Lambda(z_i . set_(c_i)); when lo is not null, lo[i] = 0 for c_i = 0 and
// Lambda(z_i . set_(c_i - 1)) otherwise.
void threshold_probabilities(const double* z, long ld, int n, int kz, const int* category,
                             const Matrix& set, double* hi, double* lo);
void threshold_probabilities_portable(const double* z, long ld, int n, int kz, const int* category,
                                      const Matrix& set, double* hi, double* lo);
// Requires cpu_has_avx2().
void threshold_probabilities_avx2(const double* z, long ld, int n, int kz, const int* category,
                                  const Matrix& set, double* hi, double* lo);

// Hours categories: out[i] = the first j < k_prime with pit[i] <= Lambda(z_i . set_j), found by
// evaluating the thresholds in order and stopping at the first match; k_prime when none matches
// (a PIT value that is not a number matches none).
void hours_categories(const double* z, long ld, int n, int kz, const double* pit, const Matrix& set,
                      int k_prime, int* out);
void hours_categories_portable(const double* z, long ld, int n, int kz, const double* pit,
                               const Matrix& set, int k_prime, int* out);
// Requires cpu_has_avx2().
void hours_categories_avx2(const double* z, long ld, int n, int kz, const double* pit,
                           const Matrix& set, int k_prime, int* out);

// x . b over the first d entries of the design row of X row x (kx entries) and probability p:
// the row (x_0..x_(kx-1), p x_0, ..., p x_(kx-1), p^2, p^3, ...) is formed entry by entry as the
// design rows hold it (p x_j one product, each power one more product by p) and each entry's
// product with b_j is added to the sum, from 0, in index order.
double design_row_product(const double* x, int kx, double p, const double* b, int d);

// v[i] = design_row_product(x_i, kx, p[i], b, d) for every row i with needed[i] != 0 (every row
// when needed is null); other entries of v may be written with values that mean nothing.
void design_row_products(const double* x, long ld, int n, int kx, const double* p, const double* b,
                         int d, const unsigned char* needed, double* v);
void design_row_products_portable(const double* x, long ld, int n, int kx, const double* p,
                                  const double* b, int d, const unsigned char* needed, double* v);
// Requires cpu_has_avx2().
void design_row_products_avx2(const double* x, long ld, int n, int kx, const double* p,
                              const double* b, int d, const unsigned char* needed, double* v);
