#pragma once
// Row passes of the estimation steps. The plain loops in namespace `reference` are the
// reference; the AVX2 variants of EstimationKernelsAvx2.h give their bits. The functions at
// namespace scope are what the steps call: they take AVX2 when the processor has it and the plain
// loops otherwise (the one place where that choice is made is EstimationKernels.cpp).
//
// Lambda(s) = e / (1 + e), e = exp(s), with the scalar library exp, and every dot product sums
// from 0 in column order with each product rounded before it is added. Sums over rows are left to
// the callers, which keep them in row order.
//
// The rows are a RowsView: z (or x) holds n = z.rows rows of which the first kz = z.width (or
// kx = x.width) entries are read. set: coefficient vectors, one per row of the matrix, of at
// least kz entries.
#include <span>

#include "foundation/Matrix.h"
#include "foundation/RowsView.h"

// First-step probabilities. For each row i with threshold category c_i (0 <= c_i < set.rows()):
// hi[i] = Lambda(z_i . set_(c_i)); when lo is not null, lo[i] = 0 for c_i = 0 and
// Lambda(z_i . set_(c_i - 1)) otherwise.
void threshold_probabilities(RowsView z, const int* category, const Matrix& set, double* hi,
                             double* lo);

// Hours categories: out[i] = the first j < k_prime with pit[i] <= Lambda(z_i . set_j), found by
// evaluating the thresholds in order and stopping at the first match; k_prime when none matches
// (a PIT value that is not a number matches none).
void hours_categories(RowsView z, const double* pit, const Matrix& set, int k_prime, int* out);

// x . b over the d = b.size() entries of the design row of X row x (kx entries) and probability
// p: the row (x_0..x_(kx-1), p x_0, ..., p x_(kx-1), p^2, p^3, ...) is formed entry by entry as
// the design rows hold it (p x_j one product, each power one more product by p) and each entry's
// product with b_j is added to the sum, from 0, in index order.
double design_row_product(const double* x, int kx, double p, std::span<const double> b);

// v[i] = design_row_product(x_i, x.width, p[i], b) for every row i with needed[i] != 0 (every row
// when needed is null); other entries of v may be written with values that mean nothing.
void design_row_products(RowsView x, const double* p, std::span<const double> b,
                         const unsigned char* needed, double* v);

namespace reference {

void threshold_probabilities(RowsView z, const int* category, const Matrix& set, double* hi,
                             double* lo);
void hours_categories(RowsView z, const double* pit, const Matrix& set, int k_prime, int* out);
void design_row_products(RowsView x, const double* p, std::span<const double> b,
                         const unsigned char* needed, double* v);

}  // namespace reference
