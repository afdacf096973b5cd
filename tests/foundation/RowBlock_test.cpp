// The block rule: each process takes total / size rows in table order and the last one the rest,
// so the blocks tile the rows exactly once, whatever the remainder.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/Exchange.h"

namespace {

struct BlockCase {
  int total;
  int size;
  std::vector<int> counts;  // rows of ranks 0, 1, ...
};

TEST(RowBlock, TilesTheRowsWithTheRemainderOnTheLastProcess) {
  const std::vector<BlockCase> cases = {
      {13, 3, {4, 4, 5}}, {2, 3, {0, 0, 2}}, {0, 2, {0, 0}}, {12, 4, {3, 3, 3, 3}}, {7, 1, {7}}};
  for (const BlockCase& c : cases) {
    int next = 0;
    for (int rank = 0; rank < c.size; ++rank) {
      const RowBlock block = block_of(ProcessGroup{rank, c.size, {}}, c.total);
      EXPECT_EQ(block.first, next) << c.total << " rows, rank " << rank << " of " << c.size;
      EXPECT_EQ(block.count(), c.counts[rank]) << c.total << " rows, rank " << rank;
      next = block.end;
    }
    EXPECT_EQ(next, c.total);
  }
}

}  // namespace
