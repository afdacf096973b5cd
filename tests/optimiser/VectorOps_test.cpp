// Element-wise vector and matrix operations of Maximize.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "TestProblem.h"
#include "support/CaseName.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TestProblem of_size(int params) {
  return TestProblem(params, [](std::span<const double>) { return 0.0; });
}

// Values are read row by row: {1, 2, 3, 4, 5, 6} in 3 rows of 2 puts 4 at (1, 1). The iterator is
// not checked against the end, so the list must hold at least rows * cols values.
Matrix from_rows(int rows, int cols, std::initializer_list<double> values) {
  Matrix m(rows, cols);
  auto it = values.begin();
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) m(i, j) = *it++;
  return m;
}

struct NormCase {
  const char* name;
  Vector v;
  double expected;
  friend void PrintTo(const NormCase& c, std::ostream* os) { *os << c.name; }
};

class NormTest : public ::testing::TestWithParam<NormCase> {};

TEST_P(NormTest, LargestAbsoluteValueSkippingNaN) {
  const NormCase& c = GetParam();
  // norm gets a bare pointer and takes its length from n, so the problem is sized to the vector of
  // the case.
  const TestProblem p = of_size(static_cast<int>(c.v.size()));
  EXPECT_EQ(p.norm(c.v.data()), c.expected);
}

// NaN elements count as absent wherever they stand, so a vector of nothing but NaN gives 0 just
// like an empty one. The leading NaN matters because a maximum seeded with the first element would
// stay NaN.
INSTANTIATE_TEST_SUITE_P(Cases, NormTest,
                         ::testing::Values(NormCase{"negative largest", {-3.0, 2.0}, 3.0},
                                           NormCase{"empty", {}, 0.0},
                                           NormCase{"leading NaN", {kNaN, -1.0}, 1.0},
                                           NormCase{"NaN between", {-1.0, kNaN, 0.5}, 1.0},
                                           NormCase{"only NaN", {kNaN, kNaN}, 0.0}),
                         case_name);

// A single number after the vectors is a count, while two numbers are the first and last index,
// both included. So 1, 2 gives 2 * 5 + 3 * 6 = 28, and 2, 1 is an empty range. The member form
// without numbers uses n = 2: 4 + 10 = 14.
TEST(InternalProduct, RangesIncludeBothEndsAndEmptyRangeIsZero) {
  const double a[] = {1.0, 2.0, 3.0};
  const double b[] = {4.0, 5.0, 6.0};
  EXPECT_EQ(Maximize::internal_product(a, b, 3), 32.0);
  EXPECT_EQ(Maximize::internal_product(a, b, 0), 0.0);
  EXPECT_EQ(Maximize::internal_product(a, b, 2, 1), 0.0);
  EXPECT_EQ(Maximize::internal_product(a, b, 1, 1), 10.0);
  EXPECT_EQ(Maximize::internal_product(a, b, 1, 2), 28.0);
  EXPECT_EQ(of_size(2).internal_product(a, b), 14.0);
}

TEST(InternalProduct, AccumulatesInIndexOrder) {
  // (1e16 + 1) - 1e16 = 0 in doubles, while 1 + (1e16 - 1e16) would be 1.
  const double a[] = {1e16, 1.0, -1e16};
  const double ones[] = {1.0, 1.0, 1.0};
  EXPECT_EQ(Maximize::internal_product(a, ones, 3), 0.0);
  EXPECT_EQ(Maximize::internal_product(a, ones, 0, 2), 0.0);
}

TEST(MatrixVectorProduct, RowsTimesVectorInIndexOrder) {
  const TestProblem p = of_size(2);
  const Matrix M = from_rows(2, 2, {1.0, 2.0, 3.0, 4.0});
  const double v[] = {5.0, -1.0};
  double r[] = {99.0, 99.0};  // overwritten, not added to
  // Row 0 gives 1 * 5 + 2 * -1 = 3 and row 1 gives 3 * 5 + 4 * -1 = 11. Adding to the old contents
  // would show up as 102 and 110.
  p.multiply_to(r, M, v);
  EXPECT_EQ(r[0], 3.0);
  EXPECT_EQ(r[1], 11.0);
}

TEST(Transpose, RangeVersionFillsOnlyTheRequestedElements) {
  const Matrix A = from_rows(3, 2, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0});  // 3 rows of 2
  // Only rows 1 and 2 of A are asked for, and they become columns 1 and 2 of T: T(0, 2) is A(2, 0)
  // = 5. Column 0 of T has its full place but stays zero.
  const Matrix T = Maximize::transpose(A, 3, 1, 2, 2);               // 2 rows of 3
  ASSERT_EQ(T.rows(), 2);
  ASSERT_EQ(T.cols(), 3);
  EXPECT_EQ(T(0, 1), 3.0);
  EXPECT_EQ(T(0, 2), 5.0);
  EXPECT_EQ(T(1, 1), 4.0);
  EXPECT_EQ(T(1, 2), 6.0);
  EXPECT_EQ(T(0, 0), 0.0);
  EXPECT_EQ(T(1, 0), 0.0);

  const TestProblem p = of_size(2);
  EXPECT_EQ(p.transpose(from_rows(2, 2, {1.0, 2.0, 3.0, 4.0})),
            from_rows(2, 2, {1.0, 3.0, 2.0, 4.0}));
}

TEST(MatrixConstruction, UnitOuterProductAndDifference) {
  const TestProblem p = of_size(2);
  // unit and e take their size as an argument, so 3 works although n is 2.
  EXPECT_EQ(p.unit(3), from_rows(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(p.e(1, 3), (Vector{0.0, 1.0, 0.0}));
  const double a[] = {1.0, 2.0};
  const double b[] = {3.0, 4.0};
  // Element (i, j) is a[i] * b[j], so row 1 is 2 * 3, 2 * 4. Exchanging the arguments would give
  // the transpose.
  EXPECT_EQ(p.multiply1(a, b), from_rows(2, 2, {3.0, 4.0, 6.0, 8.0}));
  EXPECT_EQ(p.subtract1(from_rows(2, 2, {5, 6, 7, 8}), from_rows(2, 2, {1, 2, 3, 4})),
            from_rows(2, 2, {4, 4, 4, 4}));
  Matrix A = from_rows(2, 2, {1, 2, 3, 4});
  p.add_to(A, from_rows(2, 2, {10, 20, 30, 40}));
  EXPECT_EQ(A, from_rows(2, 2, {11, 22, 33, 44}));
  Matrix B = from_rows(2, 2, {1, 2, 3, 4});
  Maximize::add_to(B, from_rows(2, 2, {1, 1, 1, 1}), 2);
  EXPECT_EQ(B, from_rows(2, 2, {2, 3, 4, 5}));
}

TEST(VectorArithmetic, NewAndInPlaceForms) {
  const TestProblem p = of_size(2);
  const double a[] = {1.0, -2.0};
  const double b[] = {0.5, 4.0};
  EXPECT_EQ(Maximize::zeros(3), (Vector{0.0, 0.0, 0.0}));
  EXPECT_EQ(p.multiply(a, 3.0), (Vector{3.0, -6.0}));
  EXPECT_EQ(p.add(a, b), (Vector{1.5, 2.0}));
  EXPECT_EQ(p.subtract(a, b), (Vector{0.5, -6.0}));

  // Left uninitialised because the three-argument forms overwrite their target. The add_to below
  // gives a + b = {1.5, 2}, with nothing left of the {-1, 2} stored before it.
  double r[2];
  p.multiply_to(r, a, -1.0);
  EXPECT_EQ(Vector(r, r + 2), (Vector{-1.0, 2.0}));
  p.add_to(r, a, b);
  EXPECT_EQ(Vector(r, r + 2), (Vector{1.5, 2.0}));
  p.subtract_to(r, a, b);
  EXPECT_EQ(Vector(r, r + 2), (Vector{0.5, -6.0}));

  double c[] = {1.0, -2.0, 7.0};  // the third element lies beyond n and stays
  // The two-argument forms update in place, so the steps build on each other: {2, -4}, then {2.5,
  // 0}, then {1.5, 2}.
  p.multiply_to(c, 2.0);
  p.add_to(c, b);
  p.subtract_to(c, a);
  EXPECT_EQ(Vector(c, c + 3), (Vector{1.5, 2.0, 7.0}));
  // The last argument is a count, not a final index. With 2, the first two elements change and the
  // 7 stays; read as an index it would also reach past the end of b.
  Maximize::add_to(c, b, 3 - 1);
  EXPECT_EQ(Vector(c, c + 3), (Vector{2.0, 6.0, 7.0}));
}

}  // namespace
