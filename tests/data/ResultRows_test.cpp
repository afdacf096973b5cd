#include "data/ResultRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "support/TemporaryFolder.h"

namespace {

// What the driver writes is what resume and the report read back, NaN included, in the text
// table format: "<rows>\t6", then every value in %.15g followed by a tab.
TEST(ResultRows, WrittenRowsReadBackUnderTheirRules) {
  TemporaryFolder folder("result-rows");
  const std::string file = (folder / "intermediate_file_bootstrap1990.txt").string();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<ResultRow> rows = {{1990, 1.5, 2.25, 1.0 / 3, nan, -0.0},
                                       {1990, 1e-300, 123456789012345678.0, 4, 5, 6}};
  save_result_rows(file, rows);
  EXPECT_EQ(LoadData::ReadFile(file),
            "2\t6\n1990\t1.5\t2.25\t0.333333333333333\tnan\t-0\t\n"
            "1990\t1e-300\t1.23456789012346e+17\t4\t5\t6\t\n");
  const std::vector<ResultRow> back = read_result_rows(file, {.year = 1990});
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0][1], 1.5);
  EXPECT_TRUE(std::isnan(back[0][4]));
  EXPECT_THROW(read_result_rows(file, {.year = 1991}), InputError);
  EXPECT_THROW(read_result_rows(file, {.year = std::nullopt, .distinct_years = true}), InputError);

  save_result_rows(file, {});
  EXPECT_EQ(LoadData::ReadFile(file), "0\t6\n");
  EXPECT_TRUE(read_result_rows(file, {.year = 1990}).empty());
}

}  // namespace
