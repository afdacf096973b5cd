#pragma once
// The block computations of the weighted logit over the n_local observations of one process, in
// block order.
//
// internal_product, function_logit_1, dfunction_logit_1 and d2function_logit are the plain loops
// and the reference: every other variant must give their bits. logit_value_and_gradient and
// logit_second_derivatives are what Logit calls: they take the AVX2 variants of
// LogitKernelsAvx2.h when the processor has AVX2 and the plain loops otherwise (the one place
// where that choice is made is LogitKernels.cpp).
#include <span>

#include "foundation/Matrix.h"
#include "foundation/PackedRows.h"
#include "foundation/RowsView.h"

// internal_product(a, c, n): the linear index sum_j a_j c_j, from 0 with each term added to the
// running sum in index order.
double internal_product(const double* a, const double* c, int n);
// Fills cache with p_i = e_i / (1 + e_i), e_i = exp(x_i b), and returns
// (1/N) sum_i w_i [y_i log p_i + (1 - y_i) log(1 - p_i)]. Reads the first K entries of the
// first n_local rows of x.
double function_logit_1(std::span<const double> b, int N, int n_local, int K,
                        std::span<const char> y, RowsView x, Vector& cache, const double* w);
// (1/N) sum_i w_i (y_i - p_i) x_i, with p_i from the cache.
Vector dfunction_logit_1(int N, int n_local, int K, std::span<const char> y, RowsView x,
                         const Vector& cache, const double* w);
// -(1/N) sum_i w_i p_i (1 - p_i) x_i x_i', with p_i computed afresh from b.
Matrix d2function_logit(std::span<const double> b, int N, int n_local, int K, RowsView x,
                        const double* w);

// One process's observations: x.rows observations with K = x.width regressors each, their
// outcome flags y (0 or 1) and weights w; N is the observation count of the whole sample, the
// divisor of every sum. With `packed` the rows are the first K entries of its first x.rows rows,
// formed a stretch at a time where a pass reads them (x.first is then not read); every sum still
// takes its rows in order, so the bits are those of the same rows stored.
struct LogitObservations {
  RowsView x;
  const char* y = nullptr;
  const double* w = nullptr;
  int N = 0;
  const PackedRows* packed = nullptr;
};

// One pass over the rows at b (K entries). Fills cache (resized to the rows) with
// p_i = e_i / (1 + e_i), e_i = exp(x_i b), and g (resized to K) with the block's gradient part
// (1/N) sum_i w_i r_i x_i, r_i = y_i ? 1 - p_i : -p_i; returns the block's objective part
// (1/N) sum_i w_i (y_i ? log p_i : log(1 - p_i)). The bits of function_logit_1 followed by
// dfunction_logit_1 from the cache it fills.
double logit_value_and_gradient(const LogitObservations& obs, std::span<const double> b,
                                Vector& cache, Vector& g);

// One evaluation of a batch over the same rows: its observations (rows and weights shared with
// the rest of the batch, flags of its own), the point b (K entries), where the probability cache
// and the gradient go, and the objective part it returns.
struct LogitEvaluation {
  LogitObservations obs;
  const double* b = nullptr;
  Vector* cache = nullptr;
  Vector* g = nullptr;
  double value = 0.0;
};

// logit_value_and_gradient for every evaluation of the batch, with its bits. With AVX2 the
// evaluations go through the rows together, a stretch of rows at a time, so that the rows come
// from memory once for all of them instead of once each.
void logit_values_and_gradients(std::span<LogitEvaluation> evaluations);

// The block's part of the second-derivative matrix at b, -(1/N) sum_i w_i p_i (1 - p_i) x_i x_i':
// the bits of d2function_logit.
Matrix logit_second_derivatives(const LogitObservations& obs, std::span<const double> b);

namespace plain {

// The plain loops on stored or packed rows, the path of a processor without AVX2:
// function_logit_1 and dfunction_logit_1, and d2function_logit, with packed rows formed a
// stretch at a time and every sum still in row order.
double logit_value_and_gradient(const LogitObservations& obs, std::span<const double> b,
                                Vector& cache, Vector& g);
Matrix logit_second_derivatives(const LogitObservations& obs, std::span<const double> b);

}  // namespace plain
