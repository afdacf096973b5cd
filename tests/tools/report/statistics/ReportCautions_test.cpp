#include "report/statistics/ReportCautions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// One bootstrap year of n replications of the same spread: r1 = 100 + k % 4, the rest fixed.
YearReport year_of(int year, int n, bool with_point) {
  BootstrapYear draws{year, "b", {}};
  for (int k = 0; k < n; ++k) draws.replications.push_back({100.0 + k % 4, 100, 100, 100, 90});
  std::vector<YearLevels> results;
  if (with_point) results.push_back({year, {101, 100, 100, 100, 90}});
  return build_report(results, {draws}, ReportOptions{std::nullopt, IntervalKind::kNormal, {}})[0];
}

// The shares rule at its edge: a total change 2.99 standard errors from zero has no shares in
// any table or chart, one 3.01 from zero has them; either sign, and never without a standard
// error or on the base year's row. The reason gives t with its sign.
TEST(ReportCautions, SharesNeedATotalAtLeastThreeStandardErrorsFromZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double estimate;
    double se;
    bool base;
    bool shown;
    const char* why;
  };
  const Case cases[] = {
      {2.99, 1.0, false, false, "total change within three standard errors of zero (t = 2.99)"},
      {3.01, 1.0, false, true, ""},
      {-3.01, 1.0, false, true, ""},
      {-29.9, 10.0, false, false, "total change within three standard errors of zero (t = -2.99)"},
      {5.0, nan, false, false, "total change has no standard error"},
      {0.0, 0.0, false, false, "total change has no standard error"},
      {0.0, nan, true, false, "base year: no change to share"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.estimate);
    YearReport year;
    year.is_base_year = c.base;
    year.quantities[kTotalChange].estimate = c.estimate;
    year.quantities[kTotalChange].se = c.se;
    EXPECT_EQ(share_shown(year), c.shown);
    EXPECT_EQ(share_left_out(year), c.why);
    EXPECT_EQ(any_share_shown({year}), c.shown);
  }
}

TEST(ReportCautions, IntervalsNeedTwentyReplicationsAndStandardErrorsTwo) {
  std::vector<YearReport> report = {year_of(2000, 20, true), year_of(2001, 19, true),
                                    year_of(2002, 1, true)};
  apply_replication_minimums(report, false);
  EXPECT_FALSE(std::isnan(report[0].quantities[kR1].ci_low));
  EXPECT_EQ(report[0].interval_notes[kR1], "");
  EXPECT_TRUE(std::isnan(report[1].quantities[kR1].ci_low));
  EXPECT_FALSE(std::isnan(report[1].quantities[kR1].se));
  EXPECT_EQ(report[1].interval_notes[kR1], "no interval from 19 replications (20 needed)");
  EXPECT_EQ(report[2].se_notes[kR1], "no standard error from 1 replication (2 needed)");
  EXPECT_EQ(withheld_intervals_line(report, RunDescription{}),
            "No interval where fewer than 20 replications: 2001, 2002");
}

// The interval of replicate weights is the design's formula over the survey's replicates: 4 BRR
// replicates or 16 get theirs; below 2 there is no variance at all.
TEST(ReportCautions, ReplicateWeightsKeepTheirIntervalsBelowTwentyReplicates) {
  const std::optional<ReplicateFormula> brr = replicate_formula("brr", 0);
  std::vector<YearReport> report;
  for (const int n : {4, 16, 1}) {
    BootstrapYear draws{1990 + n, "b", {}};
    for (int k = 0; k < n; ++k) draws.replications.push_back({100.0 + k % 2, 100, 100, 100, 90});
    report.push_back(build_report({{1990 + n, {101, 100, 100, 100, 90}}}, {draws},
                                  ReportOptions{std::nullopt, IntervalKind::kNormal, brr})[0]);
  }
  apply_replication_minimums(report, true);
  for (const std::size_t k : {0u, 1u}) {
    SCOPED_TRACE(report[k].year);
    EXPECT_FALSE(std::isnan(report[k].quantities[kR1].ci_low));
    EXPECT_FALSE(std::isnan(report[k].quantities[kR1].ci_high));
    EXPECT_EQ(report[k].interval_notes[kR1], "");
  }
  EXPECT_EQ(report[2].se_notes[kR1], "no standard error from 1 replication (2 needed)");
  RunDescription run;
  run.replicate_variance = replicate_formula_label(*brr);
  EXPECT_EQ(report[2].interval_notes[kR1], "no interval from 1 replication (2 needed)");
  EXPECT_EQ(withheld_intervals_line(report, run),
            "No interval where fewer than 2 replications: 1991");
}

TEST(ReportCautions, AYearWithoutAPointEstimateGetsNoneNeverTheMean) {
  std::vector<YearReport> report = {year_of(2000, 20, true), year_of(2001, 20, false)};
  const std::string warning = withhold_missing_points(report, "res.txt", IntervalKind::kNormal);
  EXPECT_EQ(warning,
            "no point estimate for 2001 (the results table res.txt has no row for it): its "
            "estimates are left empty, never replaced by the mean of the replications");
  EXPECT_EQ(report[0].quantities[kR1].estimate, 101);
  for (int q = 0; q < kQuantityCount; ++q) {
    EXPECT_TRUE(std::isnan(report[1].quantities[q].estimate)) << quantity_name(q);
    // The normal interval is centred on the estimate, so it goes with it.
    EXPECT_TRUE(std::isnan(report[1].quantities[q].ci_low)) << quantity_name(q);
  }
  EXPECT_FALSE(std::isnan(report[1].quantities[kR1].se));
  EXPECT_TRUE(report[1].point_withheld);
  RunDescription run;
  EXPECT_EQ(row_note(report[1], kR1, run), "no point estimate");
  EXPECT_EQ(row_note(report[0], kR1, run), "");
}

TEST(ReportCautions, ReplicationsShortOfThoseAskedForAreNoted) {
  std::vector<YearReport> report = {year_of(2012, 108, true)};
  note_replications_asked(report, 200);
  RunDescription run;
  run.unfinished = "run not finished: status running";
  EXPECT_EQ(shortfall_note(report[0]), "108 of 200 replications done");
  EXPECT_EQ(row_note(report[0], kR1, run),
            "run not finished: status running; 108 of 200 replications done");
}

}  // namespace
