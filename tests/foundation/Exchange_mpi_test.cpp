// The partial-sum exchange on a real process group (run under mpiexec with 1 to 4 processes).
// Every total must equal, bit for bit, the sum formed in rank order ((v_0 + v_1) + v_2) + ...;
// the per-rank values are chosen so that most other orders give a different result, and every
// process computes the expected rank-order total itself.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/Exchange.h"
#include "support/World.h"

namespace {

// Partials whose sum depends on the order: (1 + 1e16) - 1e16 is 0, (1e16 - 1e16) + 1 is 1.
double partial(int rank, int salt = 0) {
  static constexpr std::array<double, 8> kValues = {1.0, 1e16, -1e16, 0.1, -3.0, 1e-3, 7e15, -0.25};
  return kValues[static_cast<std::size_t>(rank + salt) % kValues.size()];
}

template <typename F>
double rank_order_sum(int size, F value_of) {
  double total = value_of(0);
  for (int r = 1; r < size; ++r) total = total + value_of(r);
  return total;
}

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(ExchangeMpi, PartialValuesAreOrderSensitive) {
  // Guards the fixture: with three or more processes, summing in reverse rank order must differ.
  const ProcessGroup g = world();
  if (g.size < 3) GTEST_SKIP() << "needs at least three processes";
  double reverse = partial(g.size - 1);
  for (int r = g.size - 2; r >= 0; --r) reverse = reverse + partial(r);
  EXPECT_NE(bits(reverse), bits(rank_order_sum(g.size, [](int r) { return partial(r); })));
}

TEST(ExchangeMpi, SumIsFormedInRankOrder) {
  ProcessGroup g = world();
  const double total = exchange::sum(g, partial(g.rank), 3);
  EXPECT_EQ(bits(total), bits(rank_order_sum(g.size, [](int r) { return partial(r); })));
}

TEST(ExchangeMpi, FinalStepRunsOnceOnProcessZero) {
  ProcessGroup g = world();
  int calls = 0;
  const double result = exchange::sum(g, partial(g.rank), 0, [&calls](double total) {
    ++calls;
    return total / 3.0;
  });
  const double expected = rank_order_sum(g.size, [](int r) { return partial(r); }) / 3.0;
  EXPECT_EQ(bits(result), bits(expected));
  EXPECT_EQ(calls, g.rank == 0 ? 1 : 0);
}

TEST(ExchangeMpi, EmptyBlockContributesZeroToSum) {
  // The last process has no rows: its partial is 0 and it still receives the total.
  ProcessGroup g = world();
  const auto value_of = [&g](int r) { return r == g.size - 1 ? 0.0 : partial(r, 1); };
  const double total = exchange::sum(g, value_of(g.rank), 7);
  EXPECT_EQ(bits(total), bits(rank_order_sum(g.size, value_of)));
}

TEST(ExchangeMpi, MaxOfInts) {
  ProcessGroup g = world();
  // Rank 1 holds the largest code; the last process has an empty block and contributes the
  // smallest int, which must never win unless it is the only value.
  const auto value_of = [&g](int r) {
    if (r == g.size - 1) return INT_MIN;
    return r == 1 ? 40 : 10 - r;
  };
  int expected = value_of(0);
  for (int r = 1; r < g.size; ++r) expected = std::max(expected, value_of(r));
  EXPECT_EQ(exchange::max(g, value_of(g.rank), 7), expected);
}

TEST(ExchangeMpi, SumVectorElementByElement) {
  ProcessGroup g = world();
  const auto element = [](int r, int j) { return partial(r, j); };
  Vector v = {element(g.rank, 0), element(g.rank, 1), element(g.rank, 2)};
  exchange::sum_vector(g, v, 8);
  ASSERT_EQ(v.size(), 3u);
  for (int j = 0; j < 3; ++j) {
    const double expected = rank_order_sum(g.size, [&](int r) { return element(r, j); });
    EXPECT_EQ(bits(v[j]), bits(expected)) << "element " << j;
  }
}

TEST(ExchangeMpi, SumRowsOfSquareMatrix) {
  ProcessGroup g = world();
  constexpr int k = 3;
  const auto element = [](int r, int i, int j) { return partial(r, i * k + j); };
  Matrix m(k, k);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) m(i, j) = element(g.rank, i, j);
  }
  exchange::sum_rows(g, m, 8);
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) {
      const double expected = rank_order_sum(g.size, [&](int r) { return element(r, i, j); });
      EXPECT_EQ(bits(m(i, j)), bits(expected)) << "element " << i << "," << j;
    }
  }
}

TEST(ExchangeMpi, RatioOfSumsKeepsNumeratorAndDenominatorApart) {
  // Numerators and denominators differ on every process, so a root that swapped the two messages
  // of one sender, or took them from different senders, would give another quotient. The last
  // process has an empty block (0 / 0 contributions).
  ProcessGroup g = world();
  const auto numerator = [&g](int r) { return r == g.size - 1 && r > 0 ? 0.0 : partial(r); };
  const auto denominator = [&g](int r) { return r == g.size - 1 && r > 0 ? 0.0 : 2.0 + r; };
  const double result = exchange::ratio_of_sums(g, numerator(g.rank), denominator(g.rank), 0);
  const double expected = rank_order_sum(g.size, numerator) / rank_order_sum(g.size, denominator);
  EXPECT_EQ(bits(result), bits(expected));
}

TEST(ExchangeMpi, CategorySharesOverAllProcesses) {
  ProcessGroup g = world();
  // Per process: its row count and its counts in five categories; the last process may be empty.
  const auto rows_of = [&g](int r) { return r == g.size - 1 && r > 0 ? 0 : 7 + r; };
  const auto counts_of = [&](int r) -> std::array<int, 5> {
    if (rows_of(r) == 0) return {0, 0, 0, 0, 0};
    return {1 + r, 2, 0, 3 * r, 1};
  };
  const std::array<double, 5> shares =
      exchange::category_shares(g, rows_of(g.rank), counts_of(g.rank), 0);
  int row_total = 0;
  std::array<int, 5> totals{};
  for (int r = 0; r < g.size; ++r) {
    row_total += rows_of(r);
    for (int j = 0; j < 5; ++j) totals[j] += counts_of(r)[j];
  }
  for (int j = 0; j < 5; ++j) {
    EXPECT_EQ(bits(shares[j]), bits(double(totals[j]) / double(row_total))) << "category " << j;
  }
}

// Row gather: `total_rows` rows in table order, split into blocks of total_rows / size rows with
// the last process taking the remainder (13 rows on 3 processes: 4, 4 and 5; 2 rows on 3: 0, 0, 2).
class GatherRows : public ::testing::TestWithParam<int> {};

// Process 0's sink learns the total first, then sees every row once, in table
// order, in batches that may cross from one process's rows to the next; the others only send.
TEST_P(GatherRows, HandsTheRowsToTheSinkInTableOrder) {
  ProcessGroup g = world();
  const int total_rows = GetParam();
  constexpr int k = 5;
  const RowBlock block = block_of(g, total_rows);
  const int first = block.first;
  const int own = block.count();
  const auto cell = [](int row, int col) { return 1000.0 * row + col + 0.25; };
  Vector companions(static_cast<std::size_t>(own));
  for (int i = 0; i < own; ++i) companions[i] = -0.5 - (first + i);

  std::vector<std::string> calls;
  int started_with = -1;
  int seen = 0;
  const exchange::GatherSink sink{[&](int total) {
                                    calls.push_back("start");
                                    started_with = total;
                                  },
                                  [&](const double* rows, const double* values, int count) {
                                    calls.push_back("add");
                                    EXPECT_GT(count, 0);
                                    for (int r = 0; r < count; ++r, ++seen) {
                                      for (int j = 0; j < k; ++j)
                                        EXPECT_EQ(rows[r * k + j], cell(seen, j)) << "row " << seen;
                                      EXPECT_EQ(values[r], -0.5 - seen) << "row " << seen;
                                    }
                                  },
                                  [&] {
                                    calls.push_back("finish");
                                    return Vector{double(seen), 7.0, 8.0, 9.0, 10.0};
                                  }};
  const Vector result = exchange::gather_rows(
      g, own, k,
      [&](int r, double* out) {
        for (int j = 0; j < k; ++j) out[j] = cell(first + r, j);
      },
      companions, 0, sink);

  EXPECT_EQ(result, (Vector{double(total_rows), 7.0, 8.0, 9.0, 10.0}));
  if (g.rank != 0) {
    EXPECT_TRUE(calls.empty());
    return;
  }
  EXPECT_EQ(started_with, total_rows);
  EXPECT_EQ(seen, total_rows);
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls.front(), "start");
  EXPECT_EQ(calls.back(), "finish");
}

// 150 rows need several batches of rows; 0 and 2 leave processes without rows.
INSTANTIATE_TEST_SUITE_P(ExchangeMpi, GatherRows, ::testing::Values(13, 2, 0, 150),
                         [](const auto& info) { return "Rows" + std::to_string(info.param); });

}  // namespace
