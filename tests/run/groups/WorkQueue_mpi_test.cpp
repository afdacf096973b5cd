// The shared work counter in groups of 1 and of 2 processes: every item goes to exactly one
// group, each group gets its items in increasing order, and all processes of a group get the
// same items.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <vector>

#include "run/groups/WorkQueue.h"

namespace {

void hand_out_in_groups_of(int group_size) {
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  if (size % group_size != 0) GTEST_SKIP() << "world of " << size;
  constexpr int kItems = 23;
  ProcessGroups groups(rank, size, group_size);
  std::vector<int> mine(kItems, 0);  // how often this process got each item
  {
    WorkQueue queue(groups, kItems);
    std::int64_t last = -1;
    for (std::int64_t item = queue.next(); item >= 0; item = queue.next()) {
      EXPECT_GT(item, last);
      last = item;
      ++mine[item];
    }
  }
  // Only the group's process 0 counts, so that each group counts once.
  if (!groups.leads_group()) std::fill(mine.begin(), mine.end(), 0);
  std::vector<int> total(kItems, 0);
  MPI_Allreduce(mine.data(), total.data(), kItems, MPI_INT, MPI_SUM, MPI_COMM_WORLD);
  for (int i = 0; i < kItems; ++i) EXPECT_EQ(total[i], 1) << "item " << i;
}

TEST(WorkQueue, GroupsOfOneTakeEveryItemOnce) { hand_out_in_groups_of(1); }
TEST(WorkQueue, GroupsOfTwoTakeEveryItemOnce) { hand_out_in_groups_of(2); }

TEST(WorkQueue, AnEmptyListEndsAtOnce) {
  int rank = 0, size = 1;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  MPI_Comm_size(MPI_COMM_WORLD, &size);
  ProcessGroups groups(rank, size, 1);
  WorkQueue queue(groups, 0);
  EXPECT_EQ(queue.next(), -1);
  EXPECT_EQ(queue.next(), -1);
}

}  // namespace
