#pragma once
// AVX2 variants of the logit's block computations (LogitKernels.h), bit for bit equal to the plain
// loops. Call them only when cpu_has_avx2() says yes; on other targets they are not built.
//
// Rows are independent, so the linear indices s_i = x_i b of 8 rows are formed at once, each lane
// summing its own row in column order, and sums over observations run across 4 coefficients at
// once, each element still adding its rows in block order. No sum is reordered and no
// multiply-add is fused; exp and log are the scalar library calls.
#include <span>

#include "foundation/Matrix.h"
#include "models/LogitKernels.h"

#if defined(__x86_64__)

namespace avx2 {

// As logit_value_and_gradient; cache holds obs.x.rows doubles and g holds K.
double logit_value_and_gradient(const LogitObservations& obs, const double* b, double* cache,
                                double* g);

// As logit_values_and_gradients; the caches and gradients of the batch sized to the rows and to K.
void logit_values_and_gradients(std::span<LogitEvaluation> evaluations);

// As logit_second_derivatives.
Matrix logit_second_derivatives(const LogitObservations& obs, const double* b);

}  // namespace avx2

#endif
