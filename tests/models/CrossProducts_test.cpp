// The cross-products read from the rows give exactly the bits of Regression::bereken_x2 and
// Regression::bereken_xt on the transposed rows (bit for bit), for row counts around the block and
// batch widths and widths around multiples of 4, with rows longer than the regressors read;
// CrossProductSums gives the same bits however the rows are split into batches.
#include "models/CrossProducts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foundation/CpuFeatures.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"
#include "support/Bits.h"

namespace {

// The paths held to the plain loops: the plain and (where the processor has it) the AVX2 path of
// CrossProductSums, and cross_products, which takes the processor's fastest.
std::vector<bool> paths() {
  std::vector<bool> avx2{false};
  if (cpu_has_avx2()) avx2.push_back(true);
  return avx2;
}

// n rows of ld columns of which the first K are read, regressors of mixed scale (so that any
// change in the order of a sum shows in the last bits), and the plain loops' S and v.
struct Rows {
  int n, K, ld;
  Matrix x;
  Vector y;
  Matrix S_ref;
  Vector v_ref;

  Rows(int n, int K, int ld) : n(n), K(K), ld(ld), x(n, ld), y(n) {
    std::mt19937 engine(n * 31 + K);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int t = 0; t < n; ++t) {
      for (int j = 0; j < ld; ++j) x(t, j) = j == 0 ? 1.0 : u(engine) * (1 + 30 * (j % 4));
      y[t] = 10 + 5 * u(engine);
    }
    Matrix rows(n, K);
    for (int t = 0; t < n; ++t) {
      for (int j = 0; j < K; ++j) rows(t, j) = x(t, j);
    }
    const Regression fit(0, MPI_Status{}, 1, rows, y.data(), n, K, 0, n - 1);
    const Matrix T = Maximize::transpose(rows, n, 0, n - 1, K);
    S_ref = fit.bereken_x2(T);
    v_ref = fit.bereken_xt(T);
  }

  // The rows as the sums read them: the first K of ld entries.
  RowsView view(int start, int count) const { return RowsView(x).leading(K).slice(start, count); }

  void expect_reference(const CrossProducts& c) const {
    EXPECT_TRUE(same_bits(c.S, S_ref));
    EXPECT_TRUE(same_bits(c.v, v_ref));
  }
};

TEST(CrossProducts, MatchTheTransposedPlainLoops) {
  struct Shape {
    int n, K, ld;
  };
  const Shape shapes[] = {{1, 1, 1},  {7, 2, 2},     {8, 4, 4},     {9, 3, 5},
                          {50, 6, 6}, {203, 78, 78}, {333, 81, 81}, {64, 13, 16}};
  for (const Shape& s : shapes) {
    const Rows r(s.n, s.K, s.ld);
    SCOPED_TRACE("n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
    r.expect_reference(cross_products(r.view(0, s.n), r.y.data()));
    for (const bool avx2 : paths()) {
      SCOPED_TRACE(avx2 ? "avx2" : "plain");
      CrossProductSums sums(s.K, avx2);
      sums.add_rows(r.view(0, s.n), r.y.data());
      r.expect_reference(sums.result());
    }
  }
}

// Batch sizes repeated in turn until the rows run out; 0 hands over an empty batch.
struct Split {
  std::string name;
  std::vector<int> sizes;  // empty: all rows at once
};

TEST(CrossProducts, BatchedSumsMatchThePlainLoopsHoweverSplit) {
  struct Shape {
    int n, K, ld;
  };
  // Row counts that fill no whole group of 32 (or 8), widths on both sides of multiples of 4
  // (the in-place and the padded-copy reading) and odd numbers of chunks (a chunk left over at
  // the end of a row block), rows longer than K.
  const Shape shapes[] = {{5, 1, 3},     {40, 2, 3},    {71, 3, 4},    {97, 5, 7},
                          {77, 13, 16},  {203, 78, 80}, {101, 79, 83}, {333, 80, 81},
                          {150, 81, 84}, {66, 20, 24},  {45, 36, 37}};
  const std::vector<Split> splits = {{"all at once", {}},
                                     {"one row at a time", {1}},
                                     {"uneven", {1, 7, 0, 8, 9, 33}},
                                     {"batches of 64", {64}}};
  for (const Shape& s : shapes) {
    const Rows r(s.n, s.K, s.ld);
    for (const bool avx2 : paths()) {
      for (const Split& split : splits) {
        SCOPED_TRACE(std::string(avx2 ? "avx2 " : "plain ") + split.name +
                     " n=" + std::to_string(s.n) + " K=" + std::to_string(s.K));
        CrossProductSums sums(s.K, avx2);
        int start = 0;
        for (std::size_t b = 0; start < s.n; ++b) {
          const int want = split.sizes.empty() ? s.n : split.sizes[b % split.sizes.size()];
          const int m = want < s.n - start ? want : s.n - start;
          sums.add_rows(r.view(start, m), r.y.data() + start);
          start += m;
          // Looking at the sums on the way leaves them as they are.
          if (b == 2) sums.result();
        }
        sums.add_rows(r.view(0, 0), r.y.data());
        r.expect_reference(sums.result());
      }
    }
  }
}

}  // namespace
