#pragma once
// The AVX2 path of CrossProductSums (CrossProducts.h), bit for bit equal to the plain row loop.
// Call it only when cpu_has_avx2() says yes; on other targets it is not built.
//
// The rows go through in groups of up to kCrossProductGroup, read in place or copied into a small
// buffer padded with zeros to whole 4-column chunks (when K is not a multiple of 4, and for the
// first group of each call, which could not be prefetched). The padded upper triangle is worked in
// register tiles of 4 rows of S by 8 columns, each tile loaded once, updated by the group's rows
// in row order and stored once. The padding only reaches elements outside the K x K upper
// triangle.
#include "foundation/RowsView.h"

namespace avx2 {

// Rows handled together: 32 rows of 80 regressors (20 KiB) stay in the first-level cache while
// every tile of S streams them.
inline constexpr int kCrossProductGroup = 32;

// The running sums of CrossProductSums, all starting on a 64-byte boundary: S holds Kp x Kp sums
// (the upper triangle of its leading K x K block is X'X), v holds Kp sums, group room for
// kCrossProductGroup padded rows of Kp doubles; Kp is K rounded up to whole 4-column chunks.
struct PaddedSums {
  double* S;
  double* v;
  double* group;
  int K;
  int Kp;
};

#if defined(__x86_64__)
// Adds the x.rows rows of x (x.width == K entries each) and their values y to the sums, in row
// order.
void add_cross_products(const PaddedSums& sums, RowsView x, const double* y);
#endif

}  // namespace avx2
