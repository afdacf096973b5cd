/*
 * Checks WorkList, which turns an item number into a year and replication by arithmetic, against a
 * plain enumeration of the same run, and then at a size where such an enumeration could not be
 * stored.
 */
#include "run/groups/WorkList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The items as a run enumerates them: per year its point estimate, then with bootstrap the
// replications not yet done.
std::vector<WorkItem> enumerated(const RunSettings& s, const std::vector<int>& done) {
  std::vector<WorkItem> items;
  for (int k = 0; k < year_count(s); ++k) {
    items.push_back({k, WorkItem::kPoint});
    if (!s.bootstrap) continue;
    // Years past the end of `done` count as having none done: with {1} and four years, the first
    // starts at replication 1 and the others at 0.
    for (int r = k < static_cast<int>(done.size()) ? done[k] : 0; r < s.iterations; ++r) {
      items.push_back({k, r});
    }
  }
  return items;
}

TEST(WorkList, ItemNumbersMapToTheYearsAndReplicationsInOrder) {
  struct Case {
    int years;
    bool bootstrap;
    int iterations;
    std::vector<int> done;
  };
  // With done {4, 0, 2} and 4 iterations the years have 1, 5 and 3 items.
  const Case cases[] = {
      {3, false, 500, {}},     {1, true, 1, {}},     {3, true, 4, {}},
      {3, true, 4, {4, 0, 2}}, {2, true, 5, {5, 5}}, {4, true, 3, {1}},
  };
  for (const Case& c : cases) {
    RunSettings s;
    s.start_year = 2000;
    // The end year is included, so three years are 2000 to 2002.
    s.end_year = 2000 + c.years - 1;
    s.bootstrap = c.bootstrap;
    s.iterations = c.iterations;
    const std::vector<WorkItem> expected = enumerated(s, c.done);
    const WorkList list(s, c.done);
    ASSERT_EQ(list.size(), static_cast<std::int64_t>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(list[static_cast<std::int64_t>(i)], expected[i]) << "item " << i;
      // A year's last item is the one before the index changes, or the end of the list.
      if (i + 1 == expected.size() || expected[i + 1].year_index != expected[i].year_index) {
        EXPECT_EQ(list.last_of(expected[i].year_index), static_cast<std::int64_t>(i));
      }
    }
  }
}

// The largest -iterations: the list is arithmetic, so it costs nothing per item.
TEST(WorkList, TheLargestIterationCountNeedsNoMemoryPerItem) {
  RunSettings s;
  s.start_year = 1976;
  s.end_year = 2019;
  s.bootstrap = true;
  s.iterations = 2147483647;
  const WorkList list(s, {0, 2147483647});
  // Widened before adding, since 1 + 2147483647 overflows a 32-bit int.
  const std::int64_t per_year = 1 + std::int64_t{2147483647};
  // The second year lacks all its replications: 94489280512 - 2147483647 = 92341796865 items, far
  // past 32 bits.
  EXPECT_EQ(list.size(), 44 * per_year - 2147483647);
  EXPECT_EQ(list[0], (WorkItem{0, WorkItem::kPoint}));
  EXPECT_EQ(list[per_year - 1], (WorkItem{0, 2147483646}));
  EXPECT_EQ(list[per_year], (WorkItem{1, WorkItem::kPoint}));  // 1977: all done, point only
  EXPECT_EQ(list[per_year + 1], (WorkItem{2, WorkItem::kPoint}));
  EXPECT_EQ(list[list.size() - 1], (WorkItem{43, 2147483646}));
  EXPECT_EQ(list.last_of(1), per_year);
  EXPECT_THROW(list[list.size()], std::out_of_range);
}

}  // namespace
