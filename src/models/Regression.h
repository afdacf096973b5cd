#pragma once
// Regression: ordinary least squares b = (X'X)^-1 X'y through the normal equations, unweighted,
// with the inverse taken by LAPACK. The constructor does the whole fit. When X'X cannot be
// inverted it writes "singular" on standard output and the coefficients are all quiet NaN, so
// that every estimate built on them shows as "nan" while the run goes on.
#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "models/CrossProducts.h"
#include "models/FitDiagnostics.h"

// Weighted least squares through this ordinary least squares: minimising
// sum_t w_t (y_t - x_t b)^2 is minimising sum_t (r_t y_t - r_t x_t b)^2 with r_t = sqrt(w_t), so
// a fit over rows and dependent values each multiplied by the root of their weight is the
// weighted fit. scale_row multiplies count values in place by factor (each product alone, so a
// factor of 1 leaves every bit as it was).
inline void scale_row(double* values, int count, double factor) {
  for (int j = 0; j < count; ++j) values[j] = values[j] * factor;
}

class Regression {
 public:
  // rows: n x K regressors (n = last - first + 1), y: n dependent values; both borrowed.
  Regression(int rank, MPI_Status status, int size, const Matrix& rows, const double* y, int N,
             int K, int first, int last);

  Vector bereken_b();
  // b = W v with W = S^-1 from the cross-products S = X'X and v = X'y of a fit: what bereken_b
  // does once it has them, for callers that accumulate the cross-products themselves ("singular"
  // and all NaN when S cannot be inverted; "singular" goes to `events` when given, else to
  // standard output).
  static Vector coefficients_from(const CrossProducts& c, FitEvents* events = nullptr);
  // The plain cross-products of the transposed rows T (K arrays of n values), the reference of
  // cross_products (CrossProducts.h), which bereken_b uses on the rows themselves.
  Matrix bereken_x2(const Matrix& T) const;  // K x K cross-products of the transposed rows
  Vector bereken_xt(const Matrix& T) const;  // K cross-products with y
  static Matrix calculate_inverse(const Matrix& S);

  Vector coefficients;

 private:
  int rank;
  MPI_Status status;
  int size;
  const Matrix& rows;  // borrowed for the constructor's fit
  const double* y;     // borrowed for the constructor's fit
  int N;
  int K;
  int first;
  int last;
  int n;
};
