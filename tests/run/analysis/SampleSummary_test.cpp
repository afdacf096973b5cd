#include "run/analysis/SampleSummary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/RawTable.h"

namespace {

// Four rows worked out by hand: hours are weeks times weekly hours over 100.
//   row 0: works 50 x 40 = 20 hundred hours at wage 10, weight 1 -> earnings 200
//   row 1: works 25 x 20 = 5 hundred hours at wage 30, weight 3 -> earnings 150
//   row 2: does not work (0 hours), weight 2 -> earnings 0, counted in the mean
//   row 3: works 10 x 10 = 1 hundred hours but reports no wage, weight 4 -> left out of the
//          mean earnings, kept in the participation rate and the mean hours
TEST(SampleSummary, CountsAndWeightedMeansOfASmallTableWorkedOutByHand) {
  const auto worker = [](double weeks, double weekly_hours, double wage, double reported) {
    RawRow r;
    r.weeks = weeks;
    r.weekly_hours = weekly_hours;
    r.wage = wage;
    r.wage_reported = reported;
    return r;
  };
  const std::vector<RawRow> rows{worker(50, 40, 10, 1), worker(25, 20, 30, 1), RawRow{},
                                 worker(10, 10, 99, 0)};
  const Matrix table = raw_table(rows);
  const std::vector<double> weights{1, 3, 2, 4};
  const std::vector<bool> selected{true, true, false, true};

  const SampleSummary s = summarise_sample(table, weights, selected, 6);
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.weighted_rows, 10);
  EXPECT_EQ(s.weighted_selected_rows, 8);
  EXPECT_EQ(s.selected_without_wage, 1);
  // (1 x 200 + 3 x 150 + 2 x 0) / (1 + 3 + 2)
  EXPECT_DOUBLE_EQ(s.mean_earnings, 650.0 / 6.0);
  EXPECT_DOUBLE_EQ(s.participation_rate, 0.8);
  // (1 x 20 + 3 x 5 + 4 x 1) / 8
  EXPECT_DOUBLE_EQ(s.mean_hours, 39.0 / 8.0);
  // Hours 20, 5, 0, 1 below the thresholds 1..6 (every row of the table counts).
  EXPECT_EQ(s.rows_below, (std::vector<int>{1, 2, 2, 2, 2, 3}));
}

TEST(SampleSummary, ATableWithoutWorkersHasNoMeanHours) {
  const Matrix table = raw_table(std::vector<RawRow>(2));
  const SampleSummary s = summarise_sample(table, {1, 1}, {false, false}, 2);
  EXPECT_EQ(s.mean_earnings, 0);
  EXPECT_EQ(s.participation_rate, 0);
  EXPECT_TRUE(std::isnan(s.mean_hours));
  EXPECT_EQ(s.rows_below, (std::vector<int>{2, 2}));
}

}  // namespace
