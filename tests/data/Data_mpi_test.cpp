// Sample construction across a real process group: block arithmetic, and blocks that put together
// give what one process builds alone. Every process also builds the whole sample as a group of one
// (which exchanges nothing) to compare against.
#include <gtest/gtest.h>
#include <mpi.h>

#include <map>
#include <random>
#include <utility>
#include <vector>

#include "data/Data.h"
#include "support/Bits.h"
#include "support/RawTable.h"
#include "support/World.h"

namespace {

using Blocks = std::vector<std::pair<int, int>>;  // (block start, block end) of every rank

// Blocks of N / size rows, the last process taking the remainder; with more processes than rows
// every process but the last has an empty block.
const std::map<int, std::map<int, Blocks>> kExpectedBlocks = {
    {10,
     {{1, {{0, 9}}},
      {2, {{0, 4}, {5, 9}}},
      {3, {{0, 2}, {3, 5}, {6, 9}}},
      {4, {{0, 1}, {2, 3}, {4, 5}, {6, 9}}}}},
    {2,
     {{1, {{0, 1}}},
      {2, {{0, 0}, {1, 1}}},
      {3, {{0, -1}, {0, -1}, {0, 1}}},
      {4, {{0, -1}, {0, -1}, {0, -1}, {0, 1}}}}},
};

struct Table {
  Matrix raw;
  std::vector<bool> mask;
  std::vector<double> weights;
};

// `selected` selected rows among 2 * selected + 3 raw rows, with non-round weights so that the
// mean weight depends on the order of its sum.
Table make_table(int selected, unsigned seed) {
  const int rows = 2 * selected + 3;
  Table t{raw_table(random_raw_rows(rows, seed)), std::vector<bool>(rows, false),
          std::vector<double>(rows)};
  std::mt19937 engine(seed + 1);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int i = 0; i < rows; ++i) t.weights[i] = 0.1 + 3.0 * u(engine);
  for (int k = 0, i = 1; k < selected; ++k, i += 2) t.mask[i] = true;
  // An unselected row with a larger category code than any selected row: M must not see it.
  t.raw(0, 15) = 99;
  return t;
}

class DataGroup : public ::testing::TestWithParam<int> {};

TEST_P(DataGroup, BlocksPutTogetherEqualTheOneProcessSample) {
  const int selected = GetParam();
  const ProcessGroup g = world();
  ASSERT_LE(g.size, 4);
  const Table t = make_table(selected, 20 + selected);
  const Data whole(t.raw, t.raw.rows(), 2000, t.mask, ProcessGroup{0, 1, {}}, t.weights);
  const Data block(t.raw, t.raw.rows(), 2000, t.mask, g, t.weights);

  const Blocks& blocks = kExpectedBlocks.at(selected).at(g.size);
  EXPECT_EQ(block.selected_total, selected);
  EXPECT_EQ(block.block_start, blocks[g.rank].first);
  EXPECT_EQ(block.block_end, blocks[g.rank].second);
  EXPECT_NE(whole.category_count, 99);
  EXPECT_EQ(block.category_count, whole.category_count);
  EXPECT_EQ(block.z_width, whole.z_width);
  EXPECT_EQ(block.x_width, whole.x_width);

  // Regressor rows, hours, wages and earnings: the same bits as the rows of the whole sample.
  const int n = block.block_size();
  const int kz = whole.z_width;
  const Matrix z = block.GetZ();
  const Matrix z_whole = whole.GetZ();
  ASSERT_EQ(z.rows(), n);
  const std::size_t entries = static_cast<std::size_t>(n) * kz;
  EXPECT_TRUE(same_bits(std::span<const double>(z.data(), entries),
                        std::span<const double>(z_whole.row(block.block_start), entries)));
  const auto same_slice = [&](const Vector& part, const Vector& all) {
    EXPECT_TRUE(same_bits(part, std::span<const double>(all).subspan(block.block_start, n)));
  };
  same_slice(block.GetHours(), whole.GetHours());
  same_slice(block.Get_Hourly_Wages(), whole.Get_Hourly_Wages());
  same_slice(block.Get_Earnings(), whole.Get_Earnings());

  // Weights: raw weight / mean, where the mean adds the blocks' sums in rank order, each block's
  // sum formed from its first row.
  std::vector<double> selected_weights;
  for (int i = 0; i < t.raw.rows(); ++i) {
    if (t.mask[i]) selected_weights.push_back(t.weights[i]);
  }
  double total = 0.0;
  for (const auto& [first, last] : blocks) {
    double part = 0.0;
    for (int k = first; k <= last; ++k) part = part + selected_weights[k];
    total = total + part;
  }
  const double mean = total / selected;
  Vector expected;
  for (int k = block.block_start; k <= block.block_end; ++k) {
    expected.push_back(selected_weights[k] / mean);
  }
  EXPECT_EQ(block.GetWeight(), expected);
}

INSTANTIATE_TEST_SUITE_P(SelectedRows, DataGroup, ::testing::Values(10, 2),
                         [](const auto& info) { return "Rows" + std::to_string(info.param); });

}  // namespace
