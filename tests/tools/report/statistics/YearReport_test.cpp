#include "report/statistics/YearReport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/LoadData.h"

namespace {

// The hand-computed intervals below are percentile intervals.
const ReportOptions kPercentileOnly{std::nullopt, IntervalKind::kPercentile, {}};

// Year 2000: four usable replications, one holding nan (a singular regression), one whose total
// change r1 - r5 is zero. Year 2001: replications only, with a total change of zero in the mean.
// The components of the usable rows of 2000 are hand-picked:
//   participation {1, 2, 3, 4, 0}, hours {2, 2, 2, 2, 0}, total {8, 8, 10, 12, 0}.
constexpr const char* kBootstrap2000 =
    "6\t6\n"
    "2000\t108\t107\t105\t103\t100\n"
    "2000\t108\t106\t104\t102\t100\n"
    "2000\tnan\t106\t104\t102\t100\n"
    "2000\t110\t107\t105\t102\t100\n"
    "2000\t112\t108\t106\t101\t100\n"
    "2000\t100\t100\t100\t100\t100\n";

constexpr const char* kResults = "1\t6\n2000\t109\t107\t105\t102\t100\n";

std::vector<BootstrapYear> bootstrap_2000() {
  return {bootstrap_from_table(LoadData::Parse(kBootstrap2000, "b2000"), 2000, "b2000")};
}

TEST(YearReport, NanReplicationsAreLeftOutAndCountedZeroTotalsLeaveTheShares) {
  const std::vector<YearReport> report = build_report({}, bootstrap_2000(), kPercentileOnly);
  ASSERT_EQ(report.size(), 1u);
  const YearReport& y = report[0];
  EXPECT_EQ(y.year, 2000);
  EXPECT_TRUE(y.has_bootstrap);
  EXPECT_EQ(y.replications_read, 6);
  EXPECT_EQ(y.left_out_nan, 1);
  EXPECT_EQ(y.left_out_inf, 0);

  const Summary& participation = y.quantities[kParticipation];
  EXPECT_EQ(participation.replications, 5);
  EXPECT_EQ(participation.estimate, 2.0);                   // mean of {1, 2, 3, 4, 0}
  EXPECT_DOUBLE_EQ(participation.se, std::sqrt(10.0 / 4));  // squares 1+0+1+4+4
  EXPECT_DOUBLE_EQ(participation.ci_low, 0.1);              // h = 0.1 on {0, 1, 2, 3, 4}
  EXPECT_DOUBLE_EQ(participation.ci_high, 3.9);

  const Summary& total = y.quantities[kTotalChange];
  EXPECT_EQ(total.estimate, 7.6);  // (8 + 8 + 10 + 12 + 0) / 5

  // The zero-total replication has no shares: shares are from the four other rows,
  // participation shares {1/8, 2/8, 3/10, 4/12}.
  const Summary& share = y.quantities[kParticipationShare];
  EXPECT_EQ(share.replications, 4);
  EXPECT_DOUBLE_EQ(share.estimate, (1.0 / 8 + 2.0 / 8 + 3.0 / 10 + 4.0 / 12) / 4);
  EXPECT_DOUBLE_EQ(share.ci_low, 1.0 / 8 + 0.075 * (2.0 / 8 - 1.0 / 8));
}

TEST(YearReport, PointEstimatesComeFromTheResultsTableWhenGiven) {
  const std::vector<YearLevels> results =
      levels_from_table(LoadData::Parse(kResults, "results"), "results");
  const std::vector<YearReport> report = build_report(results, bootstrap_2000(), kPercentileOnly);
  ASSERT_EQ(report.size(), 1u);
  const YearReport& y = report[0];
  EXPECT_EQ(y.quantities[kR1].estimate, 109.0);
  EXPECT_EQ(y.quantities[kTotalChange].estimate, 9.0);
  EXPECT_EQ(y.quantities[kParticipation].estimate, 2.0);
  EXPECT_EQ(y.quantities[kWageStructureShare].estimate, 3.0 / 9.0);
  // The interval still comes from the draws.
  EXPECT_DOUBLE_EQ(y.quantities[kParticipation].ci_low, 0.1);
  EXPECT_EQ(y.quantities[kParticipation].replications, 5);
}

TEST(YearReport, YearsJoinAcrossSourcesAndAZeroTotalYearHasNoShares) {
  const std::vector<YearLevels> results = levels_from_table(
      LoadData::Parse("2\t6\n2002\t5\t6\t4\t5\t5\n2000\t109\t107\t105\t102\t100\n", "r"), "r");
  const std::vector<YearReport> report = build_report(results, bootstrap_2000(), kPercentileOnly);
  ASSERT_EQ(report.size(), 2u);
  EXPECT_EQ(report[0].year, 2000);
  EXPECT_EQ(report[1].year, 2002);
  const YearReport& flat = report[1];
  EXPECT_FALSE(flat.has_bootstrap);
  EXPECT_EQ(flat.quantities[kTotalChange].estimate, 0.0);
  EXPECT_EQ(flat.quantities[kHours].estimate, 2.0);
  EXPECT_EQ(flat.quantities[kHours].replications, -1);
  EXPECT_TRUE(std::isnan(flat.quantities[kHours].se));
  for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
    EXPECT_TRUE(std::isnan(flat.quantities[q].estimate)) << quantity_name(q);
  }
}

TEST(YearReport, TheBaseYearRowHasExactZeroChangesWithoutInferenceAndInfinityIsNotNan) {
  // 2000 as the base year, with replications that scatter around a zero change; one replication
  // overflows (inf) and one is singular (nan).
  const std::vector<BootstrapYear> bootstrap{
      bootstrap_from_table(LoadData::Parse("5\t6\n"
                                           "2000\t101\t100\t100\t100\t99\n"
                                           "2000\t98\t100\t100\t100\t101\n"
                                           "2000\t100\t100\t100\t100\t100\n"
                                           "2000\tinf\t100\t100\t100\t100\n"
                                           "2000\t100\tnan\t-inf\t100\t100\n",
                                           "b"),
                           2000, "b")};
  const std::vector<YearReport> report = build_report({}, bootstrap, ReportOptions{2000, {}, {}});
  ASSERT_EQ(report.size(), 1u);
  const YearReport& base = report[0];
  EXPECT_TRUE(base.is_base_year);
  EXPECT_EQ(base.left_out_inf, 1);
  EXPECT_EQ(base.left_out_nan, 1);  // nan wins over -inf: the regression was singular
  for (int q = kTotalChange; q <= kComposition; ++q) {
    EXPECT_EQ(base.quantities[q].estimate, 0.0) << quantity_name(q);
    EXPECT_TRUE(std::isnan(base.quantities[q].se)) << quantity_name(q);
    EXPECT_TRUE(std::isnan(base.quantities[q].ci_low)) << quantity_name(q);
    EXPECT_EQ(base.quantities[q].replications, -1) << quantity_name(q);
  }
  for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
    EXPECT_TRUE(std::isnan(base.quantities[q].estimate)) << quantity_name(q);
  }
  // The levels keep their bootstrap summaries: r1 over {101, 98, 100}.
  EXPECT_DOUBLE_EQ(base.quantities[kR1].estimate, 299.0 / 3);
  EXPECT_EQ(base.quantities[kR1].replications, 3);
  // Another year of the same tables is not the base year.
  EXPECT_FALSE(build_report({}, bootstrap, ReportOptions{1999, {}, {}})[0].is_base_year);
}

}  // namespace
