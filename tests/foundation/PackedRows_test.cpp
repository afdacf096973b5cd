// Packed rows give back exactly the rows packed: every entry's bits (signed zeros and NaN
// payloads included), any leading part of the rows, and the stretches in row order; rows that
// share their pieces share the storage.
#include "foundation/PackedRows.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "support/Bits.h"

namespace {

// Rows of 7 entries in two parts (entries 0, 1, 4 and entries 2, 3, 5, 6) with few distinct
// pieces: part 0 from i % 5, part 1 from i % 3, with a -0.0 and two NaNs of different payloads.
Matrix survey_like_rows(int n) {
  const double nan_a = std::bit_cast<double>(std::uint64_t{0x7ff8000000000001});
  const double nan_b = std::bit_cast<double>(std::uint64_t{0x7ff8000000000002});
  Matrix m(n, 7);
  for (int i = 0; i < n; ++i) {
    const int a = i % 5;
    const int b = i % 3;
    m(i, 0) = 1.0;
    m(i, 1) = a == 0 ? -0.0 : a / 7.0;
    m(i, 4) = a == 1 ? nan_a : (a == 2 ? nan_b : a * a / 100.0);
    m(i, 2) = b == 0 ? 0.0 : 1.0;
    m(i, 3) = b * 0.1;
    m(i, 5) = b == 2 ? -0.0 : 0.0;
    m(i, 6) = 3.0 - b;
  }
  return m;
}

PackedRows packed(const Matrix& m, const std::vector<int>& parts) {
  PackedRows p(m.cols(), parts);
  p.reserve(m.rows());
  for (int i = 0; i < m.rows(); ++i) p.add_row(m.row(i));
  p.seal();
  return p;
}

const std::vector<int> kParts = {0, 0, 1, 1, 0, 1, 1};

TEST(PackedRows, FormsTheRowsPackedBitForBit) {
  const Matrix m = survey_like_rows(1000);
  const PackedRows p = packed(m, kParts);
  EXPECT_EQ(p.rows(), 1000);
  EXPECT_EQ(p.width(), 7);
  EXPECT_EQ(p.pieces(), 5 + 3);  // the signed zeros and NaNs are pieces of their own
  EXPECT_TRUE(same_bits(p.matrix(), m));
  // Leading entries only, into rows farther apart than they are wide.
  const int entries = 3;
  std::vector<double> out(static_cast<std::size_t>(10) * 4, 99.0);
  p.fill(995, 5, entries, out.data(), 4);
  for (int r = 0; r < 5; ++r) {
    for (int j = 0; j < entries; ++j) EXPECT_TRUE(same_bits(out[r * 4 + j], m(995 + r, j)));
    EXPECT_EQ(out[r * 4 + 3], 99.0);
  }
}

TEST(PackedRows, DistinctRowsAndOnePartAreStoredAsGiven) {
  Matrix m(300, 4);
  for (int i = 0; i < 300; ++i) {
    for (int j = 0; j < 4; ++j) m(i, j) = std::sqrt(1.0 + i * 4 + j);
  }
  const PackedRows p = packed(m, {0, 0, 0, 0});
  EXPECT_EQ(p.pieces(), 300);
  EXPECT_TRUE(same_bits(p.matrix(), m));
  const PackedRows none = packed(Matrix(0, 4), {0, 1, 0, 1});
  EXPECT_EQ(none.rows(), 0);
  EXPECT_EQ(none.matrix().rows(), 0);
}

TEST(PackedRows, StretchesCoverTheRowsInOrder) {
  for (int n : {0, 1, 255, 256, 257, 1000}) {
    SCOPED_TRACE(std::to_string(n) + " rows");
    const Matrix m = survey_like_rows(n);
    const PackedRows p = packed(m, kParts);
    int next = 0;
    for_each_stretch(p, 5, [&](RowsView rows, int first) {
      EXPECT_EQ(first, next);
      EXPECT_LE(rows.rows, PackedRows::kStretchRows);
      EXPECT_EQ(rows.width, 5);
      for (int r = 0; r < rows.rows; ++r) {
        EXPECT_TRUE(same_bits(std::span<const double>(rows.row(r), 5),
                              std::span<const double>(m.row(first + r), 5)));
      }
      next += rows.rows;
    });
    EXPECT_EQ(next, n);
  }
}

}  // namespace
