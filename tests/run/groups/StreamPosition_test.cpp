#include "run/groups/StreamPosition.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(StreamPosition, ReplicationStartsCountEveryEarlierDraw) {
  const std::vector<std::int64_t> rows = {10, 20, 30};
  const std::int64_t base = 5;
  // year 0: 4 replications of 2 * 15 outputs; year 1: 2 * 25 each.
  EXPECT_EQ(replication_start(rows, base, 4, 0, 0), 0u);
  EXPECT_EQ(replication_start(rows, base, 4, 0, 3), 3u * 30);
  EXPECT_EQ(replication_start(rows, base, 4, 1, 0), 4u * 30);
  EXPECT_EQ(replication_start(rows, base, 4, 2, 1), 4u * 30 + 4u * 50 + 70);
}

TEST(StreamPosition, EachYearsOwnBaseTable) {
  // A gap run: year k's base side is another table of each year, of base[k] rows.
  const std::vector<std::int64_t> rows = {10, 20, 30};
  const std::vector<std::int64_t> base = {5, 7, 9};
  EXPECT_EQ(replication_start(rows, base, 4, 0, 3), 3u * 30);
  EXPECT_EQ(replication_start(rows, base, 4, 1, 0), 4u * 30);
  EXPECT_EQ(replication_start(rows, base, 4, 2, 1), 4u * 30 + 4u * 54 + 78);
  // The same base table in every year gives the places of the run against one base year.
  EXPECT_EQ(replication_start(rows, {5, 5, 5}, 4, 2, 1), replication_start(rows, 5, 4, 2, 1));
}

TEST(StreamPosition, AStudyOfLargeTablesCountsPast32Bits) {
  // 44 years of 100,000 rows, 500 replications: about 8.8e9 outputs before the last year.
  const std::vector<std::int64_t> rows(44, 100000);
  EXPECT_EQ(replication_start(rows, 100000, 500, 43, 499),
            2ull * (43ull * 500 * 200000 + 499ull * 200000));
}

TEST(StreamPosition, CursorGivesTheEngineOfAFreshSeedWalkedThatFar) {
  StreamCursor cursor(7);
  for (std::uint64_t place : {0ull, 3ull, 1000ull, 1001ull, 10ull /* behind: restarts */}) {
    std::mt19937 expected(7);
    expected.discard(place);
    std::mt19937& engine = cursor.at(place);
    EXPECT_EQ(engine(), expected()) << place;
    cursor.advanced(1);
  }
}

}  // namespace
