#include "models/LapackInverse.h"

#include <vector>

#include "foundation/RuntimeException.h"

// LAPACK's Fortran entry points (double-precision LU factorisation and inverse).
extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
}

namespace {
constexpr int kWorkLength = 1000;
}

Matrix lapack_inverse(const Matrix& m) {
  const int k = m.rows();
  // The inverse of an empty matrix is empty; LAPACK itself would reject a leading dimension of 0.
  if (k == 0) return Matrix();

  // The row-major storage is already the contiguous array A[i * K + j] = m(i, j).
  Matrix a = m;
  std::vector<int> pivots(static_cast<std::size_t>(k));
  int info = 0;
  dgetrf_(&k, &k, a.data(), &k, pivots.data(), &info);
  if (info != 0) throw RuntimeException("dgetrf failed");

  // A work area of 1000 doubles is too short for an order above 1000. Reference LAPACK would
  // report that through its error handler, which stops the process; the check here makes it the
  // inversion failure that it is meant to be.
  if (k > kWorkLength) throw RuntimeException("dgetri failed");
  std::vector<double> work(kWorkLength);
  dgetri_(&k, a.data(), &k, pivots.data(), work.data(), &kWorkLength, &info);
  if (info != 0) throw RuntimeException("dgetri failed");
  return a;
}
