#pragma once
// The cross-products of least squares, S = X'X and v = X'y, read straight from the row-major
// regressor rows (no transposed copy), bit for bit equal to Regression::bereken_x2 and
// Regression::bereken_xt on the transposed rows: every element is the sum over the rows t in
// order from 0, S_ij = sum_t x_ti x_tj and v_i = sum_t x_ti y_t. S is formed on its upper
// triangle and mirrored, which gives the same bits because each product is commutative.
//
// x: n rows, the first K entries of each row read, ld apart; y: n values.
#include "optimiser/Matrix.h"

struct CrossProducts {
  Matrix S;  // K x K
  Vector v;  // K
};

CrossProducts cross_products(const double* x, long ld, const double* y, int n, int K);
CrossProducts cross_products_portable(const double* x, long ld, const double* y, int n, int K);
// Requires cpu_has_avx2(): 8 rows at a time, each element across 4 columns adding its rows in
// order.
CrossProducts cross_products_avx2(const double* x, long ld, const double* y, int n, int K);
