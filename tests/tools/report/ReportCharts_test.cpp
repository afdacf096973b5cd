/*
 * Checks what the report's line charts carry before they are rendered: titles, subtitles, flags,
 * bands and the values to draw. Both tests build their charts from the same two-year report, in
 * which one year has a total change that cannot be told from zero. A value that must not be drawn
 * is expected as NaN.
 */
#include "ReportCharts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "data/LoadData.h"

namespace {

// 1981's total change has draws {-1, 1, 3}: its interval includes zero, so its shares (1 / total)
// are not drawn; 1982's total {9, 10, 11} is clear of zero.
std::vector<YearReport> two_years() {
  const std::vector<BootstrapYear> bootstrap{
      bootstrap_from_table(LoadData::Parse("3\t6\n1981\t9\t9\t9\t9\t10\n1981\t11\t11\t11\t11\t10\n"
                                           "1981\t13\t12\t12\t11\t10\n",
                                           "a"),
                           1981, "a"),
      bootstrap_from_table(
          LoadData::Parse("3\t6\n1982\t19\t18\t16\t12\t10\n1982\t20\t18\t16\t12\t10\n"
                          "1982\t21\t18\t16\t12\t10\n",
                          "b"),
          1982, "b")};
  // No point estimates are passed, so the estimates rest on the draws alone.
  std::vector<YearReport> report = build_report({}, bootstrap, ReportOptions{1980, {}});
  // Set by hand on the second year, 1982, which is why the charts are expected to hold false, then
  // true.
  report[1].flagged = true;
  return report;
}

TEST(ReportCharts, EveryChartNamesTheRunAndMarksFlaggedYears) {
  RunDescription run;
  run.gender = 1;
  run.base_year = 1980;
  run.wage_regression = "unweighted (-wageweights 0)";
  const std::vector<YearReport> report = two_years();
  for (const LineChart& chart :
       {levels_chart(report, run), components_chart(report, run), shares_chart(report, run)}) {
    EXPECT_NE(chart.title.find("Men, base year 1980, 1981\u20131982"), std::string::npos);
    bool weighting = false;
    bool interval = false;
    for (const std::string& line : chart.subtitles) {
      weighting = weighting || line.find("wage regression: unweighted") != std::string::npos;
      interval = interval || line.find("95% percentile intervals") != std::string::npos;
    }
    EXPECT_TRUE(weighting) << chart.title;
    EXPECT_TRUE(interval) << chart.title;
    EXPECT_EQ(chart.flagged, (std::vector<bool>{false, true}));
    // Bands on every series, the total and the levels included.
    for (const ChartSeries& s : chart.series) EXPECT_FALSE(s.low.empty()) << s.label;
  }
}

TEST(ReportCharts, SharesOfATotalIndistinguishableFromZeroAreNotDrawn) {
  const std::vector<YearReport> report = two_years();
  const LineChart chart = shares_chart(report, RunDescription{});
  for (const ChartSeries& s : chart.series) {
    // Type 7 percentiles of the total's draws -1, 1, 3 run from -0.9 to 2.9, which spans zero. For
    // 1982 they run from 9.05 to 10.95, so its shares stay finite.
    EXPECT_TRUE(std::isnan(s.values[0])) << s.label;
    EXPECT_TRUE(std::isnan(s.high[0])) << s.label;
    EXPECT_TRUE(std::isfinite(s.values[1])) << s.label;
  }
  // Participation {1, 2, 3} of totals {9, 10, 11}: the mean share, in percent.
  EXPECT_DOUBLE_EQ(chart.series[0].values[1], (1.0 / 9 + 2.0 / 10 + 3.0 / 11) / 3 * 100);
  EXPECT_NE(chart.subtitles.back().find("Not drawn: 1981,"), std::string::npos)
      << chart.subtitles.back();
}

}  // namespace
