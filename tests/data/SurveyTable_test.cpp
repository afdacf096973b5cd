/*
 * Tests the survey helpers that turn raw table values and file names into what a run works with.
 * Tables of cases cover the conversion of a largest code to int and the choice of rows by weeks
 * and weekly hours. File names are checked in both directions, built from gender and year and then
 * read back to a year, with no year for a name that does not belong to that gender.
 */
#include "data/SurveyTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kIntMin = std::numeric_limits<int>::min();
constexpr int kIntMax = std::numeric_limits<int>::max();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Converting a double to int is undefined in C++ when the truncated value does not fit, or for
// NaN, so the ends matter. Truncation goes toward zero, -3.9 to -3, and 2147483647.5 still fits as
// 2147483647, while 2147483648.0 has to be held there.
TEST(SurveyTable, LargestCodeToIntTruncatesAndHoldsOutOfRangeValuesAtTheEnds) {
  struct Case {
    double largest;
    int expected;
  };
  const std::vector<Case> cases = {
      {4.7, 4},
      {5.0, 5},
      {-0.5, 0},
      {-3.9, -3},
      {survey::kNoLargestValue, kIntMin},  // an empty block: the others' values win the maximum
      {kNaN, kIntMin},
      {-kInf, kIntMin},
      {-2147483648.0, kIntMin},
      {-2147483647.5, -2147483647},
      {2147483647.5, kIntMax},
      {2147483648.0, kIntMax},
      {3e9, kIntMax},  // a column-15 code beyond int: held, never an out-of-range conversion
      {kInf, kIntMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(survey::largest_code_to_int(c.largest), c.expected) << c.largest;
  }
}

TEST(SurveyTable, SelectionNeedsPositiveWeeksAndWeeklyHours) {
  struct Case {
    double weeks;
    double weekly_hours;
    bool selected;
  };
  // The row with -1 in both columns has a positive product, so each value must be tested by
  // itself. NaN fails every ordered comparison and is left out; infinity counts as positive.
  const std::vector<Case> cases = {{52, 40, true},    {0.5, 1, true},  {0, 40, false},
                                   {52, 0, false},    {-1, -1, false}, {kNaN, 40, false},
                                   {52, kNaN, false}, {kInf, 1, true}};
  Matrix table(static_cast<int>(cases.size()), survey::kMinimumColumns, 7.0);
  for (int i = 0; i < table.rows(); ++i) {
    table(i, survey::kWeeks) = cases[i].weeks;
    table(i, survey::kWeeklyHours) = cases[i].weekly_hours;
  }
  const std::vector<bool> mask = survey::selection_mask(table);
  ASSERT_EQ(mask.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(mask[i], cases[i].selected) << cases[i].weeks << " x " << cases[i].weekly_hours;
  }
}

TEST(SurveyTable, FileNames) {
  EXPECT_EQ(survey::input_table_name(1990, 1), "data_1990_males_2020_MR_1.txt");
  EXPECT_EQ(survey::input_table_name(2019, 2), "data_2019_females_2020_MR_1.txt");
  EXPECT_EQ(survey::results_table_name(1), "results_noboot_1_.txt");
  EXPECT_EQ(survey::results_table_name(2), "results_noboot_2_.txt");
  EXPECT_EQ(survey::run_record_name(2), "run_2.json");
  EXPECT_EQ(survey::bootstrap_file_name(2, 1991), "intermediate_file_bootstrap1991.txt");
  EXPECT_EQ(survey::bootstrap_file_name(1, 1991), "intermediate_file_bootstrap_males1991.txt");
  for (int gender : {1, 2}) {
    EXPECT_EQ(survey::bootstrap_file_year(survey::bootstrap_file_name(gender, 2004), gender), 2004);
  }
}

struct NameCase {
  // Becomes the last part of the test's name, where GoogleTest does not accept the dots and tildes
  // that file names contain.
  const char* label;
  const char* name;
  int gender;
  std::optional<int> year;
  friend void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name << " gender " << c.gender;
  }
};

class BootstrapFileName : public testing::TestWithParam<NameCase> {};

// The women's stem, intermediate_file_bootstrap, also begins the men's names, so matching the stem
// is not enough: what follows it must be the year and then exactly .txt.
TEST_P(BootstrapFileName, MatchesOnlyTheGendersOwnFiles) {
  const NameCase& c = GetParam();
  EXPECT_EQ(survey::bootstrap_file_year(c.name, c.gender), c.year) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, BootstrapFileName,
    testing::Values(
        NameCase{"WomensFile", "intermediate_file_bootstrap1990.txt", 2, 1990},
        NameCase{"MensFile", "intermediate_file_bootstrap_males1990.txt", 1, 1990},
        NameCase{"MensFileForWomen", "intermediate_file_bootstrap_males1990.txt", 2, std::nullopt},
        NameCase{"WomensFileForMen", "intermediate_file_bootstrap1990.txt", 1, std::nullopt},
        NameCase{"NoYear", "intermediate_file_bootstrap.txt", 2, std::nullopt},
        NameCase{"TrailingCharacter", "intermediate_file_bootstrap1990.txt~", 2, std::nullopt},
        NameCase{"LetterInYear", "intermediate_file_bootstrap19a0.txt", 2, std::nullopt},
        NameCase{"ResultsTable", "results_noboot_2_.txt", 2, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
