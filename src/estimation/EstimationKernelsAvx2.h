#pragma once
// AVX2 variants of the estimation steps' row passes (EstimationKernels.h), bit for bit equal to
// the plain loops. Call them only when cpu_has_avx2() says yes; on other targets they are not
// built.
//
// Several dot products are formed at once, each lane summing its own pair of vectors in column
// order from 0 with every product rounded before it is added (no fused multiply-add): 8 rows at
// once, each with its own coefficient vector where the rows need different thresholds, for the
// probabilities and the design-row products; up to 16 thresholds of one row side by side for the
// hours categories, whose search stops early.
#include "estimation/EstimationKernels.h"

#if defined(__x86_64__)

namespace avx2 {

void threshold_probabilities(RowsView z, const int* category, const Matrix& set, double* hi,
                             double* lo);
void hours_categories(RowsView z, const double* pit, const Matrix& set, int k_prime, int* out);
void design_row_products(RowsView x, const double* p, std::span<const double> b,
                         const unsigned char* needed, double* v);

}  // namespace avx2

#endif
