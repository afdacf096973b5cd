#pragma once
// The cross-products of least squares, S = X'X and v = X'y, read straight from the row-major
// regressor rows (no transposed copy), bit for bit equal to Regression::bereken_x2 and
// Regression::bereken_xt on the transposed rows, which stay the reference: every element is the
// sum over the rows t in order from 0, S_ij = sum_t x_ti x_tj and v_i = sum_t x_ti y_t. S is
// formed on its upper triangle and mirrored, which gives the same bits because each product is
// commutative.
//
// The rows are a RowsView: x.rows rows, K = x.width entries of each read; y holds one value per
// row.
#include <vector>

#include "foundation/Matrix.h"
#include "foundation/RowsView.h"

struct CrossProducts {
  Matrix S;  // K x K
  Vector v;  // K
};

// S = X'X and v = X'y accumulated over rows handed over in consecutive batches, in row order;
// the result equals cross_products over all rows at once, bit for bit, however the rows are
// split, because every element stays one running sum that continues from batch to batch.
//
// Two paths give the same bits: the plain loop, row after row over the upper triangle, and the
// register-tiled AVX2 path of CrossProductsAvx2.h. The constructor without a path takes AVX2 when
// the processor has it.
class CrossProductSums {
 public:
  explicit CrossProductSums(int K);
  // use_avx2 = false takes the plain row loop; true requires cpu_has_avx2().
  CrossProductSums(int K, bool use_avx2);
  // The sums sit at the first cache-line boundary of their storage, which a copy would not
  // keep; moving keeps the storage.
  CrossProductSums(const CrossProductSums&) = delete;
  CrossProductSums& operator=(const CrossProductSums&) = delete;
  CrossProductSums(CrossProductSums&&) = default;
  CrossProductSums& operator=(CrossProductSums&&) = default;

  // The rows of x (x.width == K) with their x.rows values y.
  void add_rows(RowsView x, const double* y);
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
  std::vector<double> group;  // padded copies of a group of rows (AVX2 path)
};

// The rows all at once, through CrossProductSums.
CrossProducts cross_products(RowsView x, const double* y);
