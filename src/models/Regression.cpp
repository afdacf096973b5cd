#include "models/Regression.h"

#include <iostream>
#include <limits>

#include "foundation/RuntimeException.h"
#include "models/CrossProducts.h"
#include "models/LapackInverse.h"
#include "optimiser/Maximize.h"

Regression::Regression(int rank, MPI_Status status, int size, const Matrix& rows, const double* y,
                       int N, int K, int first, int last)
    : rank(rank),
      status(status),
      size(size),
      rows(rows),
      y(y),
      N(N),
      K(K),
      first(first),
      last(last),
      n(last - first + 1) {
  coefficients = bereken_b();
}

// The cross-products are read straight from the rows: the same sums as bereken_x2 and bereken_xt
// on the transposed rows, without the transposed copy.
Vector Regression::bereken_b() {
  return coefficients_from(cross_products(RowsView(rows.data(), n, K, rows.cols()), y));
}

Vector Regression::coefficients_from(const CrossProducts& c, FitEvents* events) {
  const Matrix& S = c.S;
  const Vector& v = c.v;
  const int K = S.rows();
  Matrix W;
  try {
    W = calculate_inverse(S);
  } catch (const RuntimeException&) {
    // Without an inverse there are no estimates; quiet NaN keeps every value built on them
    // visibly undefined instead of plausible.
    if (events != nullptr) {
      events->singular();
    } else {
      std::cout << "singular\n";
    }
    return Vector(static_cast<std::size_t>(K), std::numeric_limits<double>::quiet_NaN());
  }
  Vector b(static_cast<std::size_t>(K));
  for (int i = 0; i < K; ++i) b[i] = Maximize::internal_product(W.row(i), v.data(), K);
  return b;
}

Matrix Regression::bereken_x2(const Matrix& T) const {
  Matrix S(K, K);
  for (int i = 0; i < K; ++i) {
    for (int j = 0; j < K; ++j) S(i, j) = Maximize::internal_product(T.row(i), T.row(j), 0, n - 1);
  }
  return S;
}

Vector Regression::bereken_xt(const Matrix& T) const {
  Vector v(static_cast<std::size_t>(K));
  for (int i = 0; i < K; ++i) v[i] = Maximize::internal_product(T.row(i), y, 0, n - 1);
  return v;
}

Matrix Regression::calculate_inverse(const Matrix& S) { return lapack_inverse(S); }
