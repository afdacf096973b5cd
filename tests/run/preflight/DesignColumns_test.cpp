#include "run/preflight/DesignColumns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/InputError.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Four rows of 24 columns: cluster codes in 20, stratum codes in 21, replicate weights in 22, 23.
Matrix table_with(int row, int column, double value) {
  Matrix t(4, 24);
  for (int i = 0; i < 4; ++i) {
    t(i, 20) = i + 1;
    t(i, 21) = 1;
    t(i, 22) = 1.5;
    t(i, 23) = 0;
  }
  if (row >= 0) t(row, column) = value;
  return t;
}

RuleOptions all_columns() {
  RuleOptions o;
  o.cluster_column = 20;
  o.strata_column = 21;
  o.replicate_columns = std::pair<int, int>{22, 2};
  return o;
}

std::string fault_of(const Matrix& t, const RuleOptions& options) {
  try {
    check_design_columns(
        t, [](int row) { return row + 2; }, "t.txt", options);
  } catch (const InputError& e) {
    return e.message();
  }
  return "";
}

TEST(DesignColumns, GoodColumnsPassAndZeroReplicateWeightsAreAllowed) {
  EXPECT_EQ(fault_of(table_with(-1, 0, 0), all_columns()), "");
}

TEST(DesignColumns, FaultsNameTheFileLineColumnValueAndRule) {
  struct Case {
    int row, column;
    double value;
    const char* message;
  };
  const Case cases[] = {
      {1, 20, 2.5,
       "t.txt: line 3: column 20 (cluster code, -cluster 20) is 2.5; a cluster code must be a "
       "whole number"},
      {0, 21, kNaN,
       "t.txt: line 2: column 21 (stratum code, -strata 21) is nan; a stratum code must be a "
       "whole number"},
      {3, 23, -1,
       "t.txt: line 5: column 23 (replicate weight 2, -repweights 22:2) is -1; a replicate "
       "weight must be finite and not negative"},
      {2, 22, INFINITY,
       "t.txt: line 4: column 22 (replicate weight 1, -repweights 22:2) is inf; a replicate "
       "weight must be finite and not negative"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fault_of(table_with(c.row, c.column, c.value), all_columns()), c.message);
  }
}

TEST(DesignColumns, CountsTheFurtherRowsAndRefusesColumnsBeyondTheTable) {
  Matrix t = table_with(0, 22, -1);
  t(2, 23) = -2;
  t(3, 22) = -3;
  EXPECT_EQ(fault_of(t, all_columns()),
            "t.txt: line 2: column 22 (replicate weight 1, -repweights 22:2) is -1; a replicate "
            "weight must be finite and not negative (2 more rows break this rule)");
  RuleOptions wide;
  wide.replicate_columns = std::pair<int, int>{22, 160};
  EXPECT_EQ(fault_of(table_with(-1, 0, 0), wide),
            "t.txt: -repweights 22:160 names columns 22 to 181, but the rows have 24 columns (0 "
            "to 23)");
  RuleOptions cluster;
  cluster.cluster_column = 30;
  EXPECT_EQ(fault_of(table_with(-1, 0, 0), cluster),
            "t.txt: -cluster 30 names column 30, but the rows have 24 columns (0 to 23)");
}

}  // namespace
