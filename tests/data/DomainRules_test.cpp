/*
 * Takes one 100-row table that the validation accepts, changes it in a known way and compares the
 * verdict with the full message text. check() runs check_table with the default row rules; the
 * verdict holds an error text, empty when the table passes, along with the warnings and two counts
 * taken from the table. Row errors, warnings and faults of the whole sample are tried separately,
 * so a change meant for one rule has to keep the others satisfied, or a different message would
 * appear. The last test compares category counts and needs no table.
 */
#include "data/DomainRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "support/RawTable.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// 100 working rows that every rule accepts and in which every indicator code occurs: codes 1..6
// of columns 3 and 14, regions 1 and 2 (M = 2, so 74 wage regressors).
Matrix good_table() {
  std::vector<RawRow> rows(100);
  for (int i = 0; i < 100; ++i) {
    RawRow& r = rows[i];
    r.group = 1 + i % 6;
    r.children = i % 3;
    // Weeks run from 20 to 52, which touches the upper limit, and weekly hours from 10 to 40. Both
    // are positive in each row, so the selected sample is the whole table.
    r.weeks = 20 + i % 33;
    r.weekly_hours = 10 + i % 31;
    r.wage = 9.5 + i % 7;
    // Dividing by 6 moves column 14 on once per full cycle of column 3, so the first 36 rows hold
    // all 36 pairs of the two codes. Row index 41, for example, has group 1 + 41 % 6 = 6 and
    // education 1 + 6 % 6 = 1.
    r.education = 1 + (i / 6) % 6;
    r.region = 1 + i % 2;
    r.wage_reported = 1;
    r.married = i % 2;
    r.nonwhite = (i / 2) % 2;
    r.experience = 3.5 + i % 40;
  }
  return raw_table(rows);
}

// Rows start on the line after the header in these tables.
TableVerdict check(const Matrix& t) {
  return check_table(t, row_rules(RuleOptions{}), "t.txt", [](int row) { return row + 2; });
}

TEST(DomainRules, GoodTableHasNoFindings) {
  const TableVerdict v = check(good_table());
  EXPECT_EQ(v.error, "");
  EXPECT_TRUE(v.warnings.empty());
  EXPECT_EQ(v.category_count, 2);
  EXPECT_EQ(v.selected_rows, 100);
}

// One value changed in one row: the error names the line, the row, the column, the value and
// the rule.
TEST(DomainRules, EveryErrorRuleNamesRowColumnAndValue) {
  struct Case {
    int column;
    double value;
    const char* rule;
  };
  // Several values sit just past a limit, such as 53 weeks against 52 or region 51 against 50. 3e9
  // exceeds a 32-bit int, so converting it before the range test would be undefined behaviour.
  const std::vector<Case> cases = {
      {3, kNaN, "must be a finite number"},
      {6, -1, "the number of children must be from 0 to 20"},
      {6, 20.5, "the number of children must be from 0 to 20"},
      {9, 53, "weeks worked must be from 0 to 52"},
      {9, -kInf, "weeks worked must be from 0 to 52"},
      {10, 999, "weekly hours must be from 0 to 168"},
      {10, -9, "weekly hours must be from 0 to 168"},
      {12, kNaN,
       "the hourly wage, read where column 16 is positive, must be finite and not negative"},
      {12, -1,
       "the hourly wage, read where column 16 is positive, must be finite and not negative"},
      {14, kInf, "must be a finite number"},
      {15, -9, "region codes must be whole numbers from 1 to 50"},
      {15, 0, "region codes must be whole numbers from 1 to 50"},
      {15, 1.5, "region codes must be whole numbers from 1 to 50"},
      {15, 51, "region codes must be whole numbers from 1 to 50"},
      {15, 3e9, "region codes must be whole numbers from 1 to 50"},
      {16, kNaN, "must be a finite number"},
      {17, kInf, "must be a finite number"},
      {18, kNaN, "must be a finite number"},
      {19, 80.5, "experience must be from 0 to 80 years"},
  };
  for (const Case& c : cases) {
    Matrix t = good_table();
    t(41, c.column) = c.value;
    char value[32];
    // With %.15g, 3e9 prints as 3000000000 and not in exponent form, so the message has to format
    // its value the same way.
    std::snprintf(value, sizeof value, "%.15g", c.value);
    SCOPED_TRACE(std::to_string(c.column) + " = " + value);
    EXPECT_EQ(check(t).error, "t.txt: line 43 (row 42 of 100): column " + std::to_string(c.column) +
                                  " is " + value + ": " + c.rule + "; no other row breaks a rule");
  }
}

TEST(DomainRules, FirstFaultyRowAndHowManyMore) {
  Matrix t = good_table();
  // Indexes 10 to 99 give 90 faulty rows and index 7 makes 91. Index 7 is reported because it
  // comes first in the table, although it is changed later, and 90 others remain.
  for (int i = 10; i < 100; ++i) t(i, 15) = -9;  // a missing-value code
  t(7, 10) = 999;
  t(50, 9) = kNaN;  // a second fault in a row that is already counted
  EXPECT_EQ(check(t).error,
            "t.txt: line 9 (row 8 of 100): column 10 is 999: weekly hours must be from 0 to 168; "
            "90 more rows break a rule");
  // The wage is read only where column 16 is positive.
  Matrix unread = good_table();
  unread(3, 16) = 0;
  // With a positive column 16 this NaN would be an error; with the switch at 0 the wage is not
  // judged.
  unread(3, 12) = kNaN;
  EXPECT_EQ(check(unread).error, "");
}

TEST(DomainRules, WarningsCountRowsPerRuleAndKeepTheTable) {
  Matrix t = good_table();
  t(5, 14) = 7;
  t(9, 14) = 0;
  t(2, 3) = 2.5;
  t(4, 16) = 2;
  t(6, 17) = 3;
  t(8, 18) = -1;
  t(11, 16) = 0;  // a selected row whose wage is not read
  const TableVerdict v = check(t);
  EXPECT_EQ(v.error, "");
  // Warnings are grouped by rule in column order, with the selected-row rule last, and not in the
  // order of the rows. Column 14 shows the grouping: indexes 5 and 9 share one message with count
  // 2 and the value 7 of the earlier row. Column 16 appears twice because 2 and 0 break different
  // rules.
  EXPECT_EQ(v.warnings,
            (std::vector<std::string>{
                "t.txt: column 3 in 1 row (first: line 4, row 3, value 2.5): codes other than the "
                "whole numbers 1 to 6 fall into the base category",
                "t.txt: column 14 in 2 rows (first: line 7, row 6, value 7): codes other than the "
                "whole numbers 1 to 6 fall into the base category",
                "t.txt: column 16 in 1 row (first: line 6, row 5, value 2): values other than 0 "
                "and 1 are read as positive or not",
                "t.txt: column 17 in 1 row (first: line 8, row 7, value 3): values other than 0 "
                "and 1 enter the regressions as they are",
                "t.txt: column 18 in 1 row (first: line 10, row 9, value -1): values other than 0 "
                "and 1 enter the regressions as they are",
                "t.txt: column 16 in 1 row (first: line 13, row 12, value 0): not positive in a "
                "selected row (column 9 > 0 and column 10 > 0): the row's wage enters the wage "
                "regression as -1",
            }));
}

// Faults of the table as a whole, each made from the good table by the smallest change.
TEST(DomainRules, SampleFaults) {
  struct Case {
    const char* name;
    std::function<void(Matrix&)> change;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"no selected row",
       [](Matrix& t) {
         // Zero weeks is within the permitted 0 to 52, so no row rule fires and the empty sample
         // is what gets reported.
         for (int i = 0; i < t.rows(); ++i) t(i, 9) = 0;
       },
       "t.txt: no row has column 9 > 0 and column 10 > 0, so the selected sample is empty"},
      {"no hours threshold",
       [](Matrix& t) {
         // One week of 50 hours gives 1 * 50 / 100 = 0.5, below the needed 1, yet the rows stay
         // selected because both factors are positive.
         for (int i = 0; i < t.rows(); ++i) {
           t(i, 9) = 1;
           t(i, 10) = 50;
         }
       },
       "t.txt: the largest hours value is 0.5; at least 1 is needed for one hours threshold"},
      {"largest region among non-workers",
       [](Matrix& t) {
         // Zero weeks takes row 0 out of the sample, and code 3 is legal in itself. The selected
         // rows still end at 2, so a maximum over the full table would count a region that no
         // selected row has.
         t(0, 9) = 0;
         t(0, 15) = 3;
       },
       "t.txt: the largest column-15 code 3 occurs only in rows outside the selected sample "
       "(largest there: 2)"},
      {"fewer selected rows than regressors",
       [](Matrix& t) {
         // Indexes 1, 4, ..., 79 leave the sample: 27 rows, so 100 - 27 = 73 remain, one too few.
         // Indexes 82 and 85 stay and keep codes 5 and 2 of column 3 present, so no indicator code
         // goes missing as well.
         for (int i = 0; i < 27; ++i) t(i * 3 + 1, 10) = 0;
       },
       "t.txt: 73 selected rows (column 9 > 0 and column 10 > 0) are fewer than the 74 regressors "
       "of the wage regression"},
      {"indicator codes that never occur",
       [](Matrix& t) {
         for (int i = 0; i < t.rows(); ++i) {
           // Both replacements are legal codes, so the row rules stay silent; making two gaps at
           // once shows that one message lists both.
           if (t(i, 3) == 6) t(i, 3) = 5;
           if (t(i, 14) == 2) t(i, 14) = 1;
         }
       },
       "t.txt: column 3 code 6, column 14 code 2 never occurs among the selected rows (column 9 > "
       "0 and column 10 > 0); its indicator would be zero in every row and the wage regression "
       "singular"},
      {"too few columns", [](Matrix& t) { t = Matrix(t.rows(), 19); },
       "t.txt: rows have 19 columns; at least 20 are needed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh table per case keeps one change from leaking into the next.
    Matrix t = good_table();
    c.change(t);
    EXPECT_EQ(check(t).error, c.error);
  }
}

TEST(DomainRules, CategoryCountAgainstTheBaseYear) {
  EXPECT_EQ(category_count_fault("y.txt", 5, "b.txt", 5), "");
  EXPECT_EQ(category_count_fault("y.txt", 4, "b.txt", 5),
            "y.txt: category count (largest column-15 code) 4 differs from 5 in the base-year "
            "table b.txt");
}

}  // namespace
