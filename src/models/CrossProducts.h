#pragma once
// The cross-products of least squares, S = X'X and v = X'y, read straight from the row-major
// regressor rows (no transposed copy), bit for bit equal to Regression::bereken_x2 and
// Regression::bereken_xt on the transposed rows: every element is the sum over the rows t in
// order from 0, S_ij = sum_t x_ti x_tj and v_i = sum_t x_ti y_t. S is formed on its upper
// triangle and mirrored, which gives the same bits because each product is commutative.
//
// x: n rows, the first K entries of each row read, ld apart; y: n values.
#include <vector>

#include "foundation/Matrix.h"

struct CrossProducts {
  Matrix S;  // K x K
  Vector v;  // K
};

// S = X'X and v = X'y accumulated over rows handed over in consecutive batches, in row order;
// the result equals cross_products over all rows at once, bit for bit, however the rows are
// split, because every element stays one running sum that continues from batch to batch.
//
// With AVX2 the rows go through in groups of up to 32, read in place or copied into a small
// buffer padded with zeros to whole 4-column chunks (when K is not a multiple of 4, and for the
// first group of each call, which could not be prefetched). The padded upper triangle is worked
// in register tiles of 4 rows of S by 8 columns, each tile loaded once, updated by the group's
// rows in row order and stored once. The padding only reaches elements outside the K x K upper
// triangle.
class CrossProductSums {
 public:
  explicit CrossProductSums(int K);
  // use_avx2 = false takes the plain row loop; true requires cpu_has_avx2(). Same bits.
  CrossProductSums(int K, bool use_avx2);
  // The sums sit at the first cache-line boundary of their storage, which a copy would not
  // keep; moving keeps the storage.
  CrossProductSums(const CrossProductSums&) = delete;
  CrossProductSums& operator=(const CrossProductSums&) = delete;
  CrossProductSums(CrossProductSums&&) = default;
  CrossProductSums& operator=(CrossProductSums&&) = default;

  // n rows, the first K entries of each read, ld apart, with their n values y.
  void add_rows(const double* x, long ld, const double* y, int n);
  // S mirrored from its upper triangle (K x K) and v (K); rows may still be added afterwards.
  CrossProducts result() const;

 private:
  int K;
  int Kp;  // K rounded up to whole 4-column chunks
  bool use_avx2;
  // Kp x Kp running sums from the first cache-line boundary on; only the upper triangle of the
  // leading K x K block is S.
  std::vector<double> S;
  Vector v;                   // Kp running sums
  std::vector<double> batch;  // padded copies of a group of rows (AVX2 path)
};

// The rows all at once: CrossProductSums for the fast path (AVX2 when the processor has it).
CrossProducts cross_products(const double* x, long ld, const double* y, int n, int K);
// The plain reference loop, row after row over the upper triangle.
CrossProducts cross_products_portable(const double* x, long ld, const double* y, int n, int K);
// Requires cpu_has_avx2(): the register-tiled path of CrossProductSums.
CrossProducts cross_products_avx2(const double* x, long ld, const double* y, int n, int K);
