// Element-wise vector and matrix arithmetic of the optimiser. Every loop runs in increasing index
// order (rows outer), every sum starts from 0 and adds one term at a time, and every product is
// formed before the sum it enters, so the results are reproducible digit for digit.
#include <cmath>
#include <cstddef>

#include "optimiser/Maximize.h"

namespace {
std::size_t size_of(int n) { return static_cast<std::size_t>(n); }
}  // namespace

Vector Maximize::zeros(int n) { return Vector(size_of(n), 0.0); }

// Static form with an explicit length, so it also serves vectors whose length is not the member n.
// A length of 0 skips the loop and gives 0.
double Maximize::internal_product(const double* a, const double* b, int n) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) sum += a[i] * b[i];
  return sum;
}

// Both bounds are inclusive, so first = 1 and last = 3 adds three terms; passing a length as last
// would read one element too many.
double Maximize::internal_product(const double* a, const double* b, int first, int last) {
  double sum = 0.0;
  for (int i = first; i <= last; ++i) sum += a[i] * b[i];
  return sum;
}

// Row i of the result holds column i of A, so a caller can walk that column through one contiguous
// row. With len = 4, first = 1, last = 2 and m = 2, result(0, 1) is A(1, 0) and result(0, 3) stays
// 0. A needs more than last rows and at least m columns, and last must be below len.
Matrix Maximize::transpose(const Matrix& A, int len, int first, int last, int m) {
  Matrix result(m, len);
  for (int i = 0; i < m; ++i) {
    for (int j = first; j <= last; ++j) result(i, j) = A(j, i);
  }
  return result;
}

// Changes only the top-left n x n block of A, one row at a time through the pointer overload
// below.
void Maximize::add_to(Matrix& A, const Matrix& B, int n) {
  for (int i = 0; i < n; ++i) add_to(A.row(i), B.row(i), n);
}

void Maximize::add_to(double* a, const double* b, int n) {
  for (int i = 0; i < n; ++i) a[i] = a[i] + b[i];
}

// The i-th unit vector; i must lie in 0 .. len-1, since the index is not checked.
Vector Maximize::e(int i, int len) const {
  Vector v = zeros(len);
  v[size_of(i)] = 1.0;
  return v;
}

// Only the diagonal is written: the other elements rely on a new Matrix starting at 0.
Matrix Maximize::unit(int len) const {
  Matrix I(len, len);
  for (int i = 0; i < len; ++i) I(i, i) = 1.0;
  return I;
}

Vector Maximize::multiply(const double* a, double c) const {
  Vector r(size_of(n));
  multiply_to(r.data(), a, c);
  return r;
}

void Maximize::multiply_to(double* a, double c) const {
  for (int i = 0; i < n; ++i) a[i] = c * a[i];
}

// r may be the same array as a, because each element is read before its own slot is written.
void Maximize::multiply_to(double* r, const double* a, double c) const {
  for (int i = 0; i < n; ++i) r[i] = c * a[i];
}

void Maximize::multiply_to(double* r, const Matrix& M, const double* v) const {
  for (int i = 0; i < n; ++i) {
    const double* row = M.row(i);
    // Terms accumulate directly in r[i], so if r were v this reset would wipe v[i] before the
    // inner loop reads it.
    r[i] = 0.0;
    for (int j = 0; j < n; ++j) r[i] += row[j] * v[j];
  }
}

// Outer product a b': a = (1, 2) and b = (3, 4) with n = 2 give the rows (3, 4) and (6, 8).
Matrix Maximize::multiply1(const double* a, const double* b) const {
  Matrix R(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) R(i, j) = a[i] * b[j];
  }
  return R;
}

Vector Maximize::add(const double* a, const double* b) const {
  Vector r(size_of(n));
  add_to(r.data(), a, b);
  return r;
}

void Maximize::add_to(double* a, const double* b) const { add_to(a, b, n); }

void Maximize::add_to(double* r, const double* a, const double* b) const {
  for (int i = 0; i < n; ++i) r[i] = a[i] + b[i];
}

void Maximize::add_to(Matrix& A, const Matrix& B) const { add_to(A, B, n); }

Vector Maximize::subtract(const double* a, const double* b) const {
  Vector r(size_of(n));
  subtract_to(r.data(), a, b);
  return r;
}

void Maximize::subtract_to(double* a, const double* b) const {
  for (int i = 0; i < n; ++i) a[i] = a[i] - b[i];
}

void Maximize::subtract_to(double* r, const double* a, const double* b) const {
  for (int i = 0; i < n; ++i) r[i] = a[i] - b[i];
}

// Leaves A and B unchanged and reads only their top-left n x n blocks.
Matrix Maximize::subtract1(const Matrix& A, const Matrix& B) const {
  Matrix R(n, n);
  for (int i = 0; i < n; ++i) subtract_to(R.row(i), A.row(i), B.row(i));
  return R;
}

Matrix Maximize::transpose(const Matrix& A) const {
  Matrix R(n, n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) R(i, j) = A(j, i);
  }
  return R;
}

double Maximize::internal_product(const double* a, const double* b) const {
  return internal_product(a, b, n);
}

// The largest |a_i|, starting from 0: an element that is not a number never compares greater,
// so it is skipped.
double Maximize::norm(const double* a) const {
  double largest = 0.0;
  for (int i = 0; i < n; ++i) {
    if (std::fabs(a[i]) > largest) largest = std::fabs(a[i]);
  }
  return largest;
}
