#pragma once
// Inverse of a square matrix through LAPACK's LU factorisation (dgetrf_) and inversion (dgetri_),
// with a work area of 1000 doubles. The row-major matrix is handed to LAPACK as it stands, so
// LAPACK factorises the transpose; for the symmetric matrices of this system that changes nothing.
// Raises RuntimeException "dgetrf failed" (an exactly zero pivot) or "dgetri failed".
#include "foundation/Matrix.h"

Matrix lapack_inverse(const Matrix& m);
