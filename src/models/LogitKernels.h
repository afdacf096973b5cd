#pragma once
// Fast block computations of the weighted logit, bit for bit equal to the plain loops of Logit.h
// (function_logit_1, dfunction_logit_1, d2function_logit), which stay the reference.
//
// Rows are independent, so the AVX2 variants form the linear indices s_i = x_i b of 8 rows at
// once, each lane summing its own row in column order, and accumulate sums over observations
// across 4 coefficients at once, each element still adding its rows in block order. No sum is
// reordered and no multiply-add is fused; exp and log are the scalar library calls. The plain
// variants ("portable") give the same bits on any processor; the dispatching functions pick
// AVX2 when the processor has it.
//
// Common arguments: b the K coefficients; N the divisor (observations of the whole sample);
// n_local the block's observations; x the first row of the block's regressor rows, ld the
// distance between rows (ld >= K; only the first K entries of a row are read); y the outcome
// flags (0 or 1); w the weights.
#include "foundation/Matrix.h"

// One pass over the rows at b. Writes p_i = e_i / (1 + e_i), e_i = exp(x_i b), to cache[i];
// writes the block's gradient part (1/N) sum_i w_i r_i x_i, r_i = y_i ? 1 - p_i : -p_i, to
// g[0..K-1]; returns the block's objective part (1/N) sum_i w_i (y_i ? log p_i : log(1 - p_i)).
// The same bits as function_logit_1 followed by dfunction_logit_1 from the cache it fills.
double logit_value_and_gradient(const double* b, int N, int n_local, int K, const char* y,
                                const double* x, long ld, double* cache, const double* w,
                                double* g);
double logit_value_and_gradient_portable(const double* b, int N, int n_local, int K, const char* y,
                                         const double* x, long ld, double* cache, const double* w,
                                         double* g);
// Requires cpu_has_avx2().
double logit_value_and_gradient_avx2(const double* b, int N, int n_local, int K, const char* y,
                                     const double* x, long ld, double* cache, const double* w,
                                     double* g);

// The block's part of the second-derivative matrix at b, -(1/N) sum_i w_i p_i (1 - p_i) x_i x_i',
// built on the upper triangle (H_jk <- H_jk - ((v_i x_ij) x_ik) w_i for k >= j, v_i = p_i (1 -
// p_i), observations in block order) and mirrored. The same bits as d2function_logit.
Matrix logit_second_derivatives(const double* b, int N, int n_local, int K, const double* x,
                                long ld, const double* w);
Matrix logit_second_derivatives_portable(const double* b, int N, int n_local, int K,
                                         const double* x, long ld, const double* w);
// Requires cpu_has_avx2().
Matrix logit_second_derivatives_avx2(const double* b, int N, int n_local, int K, const double* x,
                                     long ld, const double* w);
