// The report's detailed decomposition (detail files to summaries and tables) and the comparison of
// the two orders of the chain.
#include <gtest/gtest.h>

#include <cmath>

#include "ChartOutputs.h"
#include "Decomposition.h"
#include "DetailedReport.h"
#include "OrderComparison.h"
#include "data/InputError.h"

namespace {

// A detail file of two groups: the point estimate, then three replications.
Matrix detail_table(int year) {
  Matrix t(4, 6);
  const double rows[4][4] = {
      {1.0, 2.0, 3.0, -1.0}, {1.5, 2.0, 2.0, -1.0}, {0.5, 2.5, 4.0, -1.5}, {1.0, 1.5, 3.0, -0.5}};
  for (int r = 0; r < 4; ++r) {
    t(r, 0) = year;
    t(r, 1) = r;
    for (int c = 0; c < 4; ++c) t(r, 2 + c) = rows[r][c];
  }
  return t;
}

TEST(DetailedReport, PointEstimateAndBootstrapSummaryPerGroup) {
  const DetailYear d = detail_from_table(detail_table(1990), 1990, 2, "d.txt");
  ASSERT_TRUE(d.has_point);
  EXPECT_EQ(d.draws_wage.size(), 3u);
  const std::vector<DetailSummary> s =
      summarise_detail({d}, 2, IntervalKind::kPercentile, std::nullopt);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].wage_structure[0].estimate, 1.0);  // the point estimate, not the draws' mean
  EXPECT_EQ(s[0].composition[1].estimate, -1.0);
  EXPECT_EQ(s[0].wage_structure[0].replications, 3);
  EXPECT_DOUBLE_EQ(s[0].wage_structure[0].se, 0.5);  // draws 1.5, 0.5, 1.0
  // Replicate weights: the groups' standard errors by the survey's formula, as the components'.
  const std::optional<ReplicateFormula> jackknife = replicate_formula("jackknife1", 0);
  ASSERT_TRUE(jackknife);
  const std::vector<DetailSummary> rep =
      summarise_detail({d}, 2, IntervalKind::kNormal, std::nullopt, jackknife);
  const std::vector<double> column = {1.5, 0.5, 1.0};
  EXPECT_EQ(rep[0].wage_structure[0].se, summarise_replicates(column, 1.0, *jackknife).se);
  EXPECT_NE(rep[0].wage_structure[0].se, s[0].wage_structure[0].se);
  // The base year against itself: zeros without standard errors.
  const std::vector<DetailSummary> base = summarise_detail({d}, 2, IntervalKind::kPercentile, 1990);
  EXPECT_EQ(base[0].composition[0].estimate, 0.0);
  EXPECT_LT(base[0].composition[0].replications, 0);

  const std::string md = detail_markdown(s, {"a", "b"}, RunDescription{});
  EXPECT_NE(md.find("| **sum** | 3 | 2 |"), std::string::npos) << md;
  const std::string csv = detail_csv(s, {"a", "b"}, RunDescription{});
  EXPECT_NE(csv.find("1990,composition,b,-1,"), std::string::npos) << csv;
}

// The detail charts are figures as every chart of the report: their files (SVG, caption, and PDF
// and LaTeX figure with a converter) and a caption that opens with the run's warnings.
TEST(DetailedReport, TheChartsAreFiguresWithCaptions) {
  const DetailYear d = detail_from_table(detail_table(1990), 1990, 2, "d.txt");
  const std::vector<DetailSummary> s =
      summarise_detail({d}, 2, IntervalKind::kPercentile, std::nullopt);
  RunDescription run;
  run.gender = 2;
  run.base_year = 1980;
  run.order = ChainOrder::kReverse;
  run.warnings = {"R/run_2.json: the run is not finished"};
  const ReportChart chart = detail_chart(s, {"a", "b"}, run, true);
  EXPECT_EQ(chart.name, "detail-composition");
  ASSERT_EQ(chart.caption.size(), 5u);
  EXPECT_EQ(chart.caption[0], "Warning: R/run_2.json: the run is not finished.");
  EXPECT_EQ(chart.caption[1],
            "Composition by covariate group, Women, base year 1980, 1990: the contributions of the "
            "2 of 2 groups with the largest contribution in any year, one panel each, on its own "
            "scale with zero marked; the contributions of all the groups add up to the component, "
            "Composition (L1 - L2).");
  EXPECT_EQ(chart.chart.footnote.rfind("Warning: R/run_2.json", 0), 0u);
  ChartFiles files;
  add_figure(files, chart.name, chart.chart.title, render_svg(chart.chart), chart.caption, run, "");
  ASSERT_EQ(files.files.size(), 2u);
  EXPECT_EQ(files.files[0].name, "detail-composition_women.svg");
  EXPECT_EQ(files.files[1].name, "detail-composition_women.caption.txt");
  EXPECT_EQ(files.stale, (std::vector<std::string>{"detail-composition_women.pdf",
                                                   "detail-composition_women.figure.tex"}));
}

TEST(DetailedReport, RefusesTablesOfAnotherLayout) {
  Matrix t = detail_table(1990);
  EXPECT_THROW(detail_from_table(t, 1990, 3, "d.txt"), InputError);  // 6 columns, not 8
  EXPECT_THROW(detail_from_table(t, 1991, 2, "d.txt"), InputError);  // another year
  t(2, 1) = 5;
  EXPECT_THROW(detail_from_table(t, 1990, 2, "d.txt"), InputError);  // a gap in the replications
}

TEST(OrderComparison, ReverseChainTakesCompositionFirst) {
  const Quantities q = decompose({110.0, 106.0, 100.0, 98.0, 94.0}, ChainOrder::kReverse);
  EXPECT_EQ(q[kComposition], 4.0);
  EXPECT_EQ(q[kWageStructure], 6.0);
  EXPECT_EQ(q[kHours], 2.0);
  EXPECT_EQ(q[kParticipation], 4.0);
  EXPECT_EQ(q[kTotalChange], 16.0);
}

// The components of both orders and their mean; replications are paired by number.
TEST(OrderComparison, AverageOfBothOrdersWithPairedReplications) {
  OrderRun forward{{{1990, {110.0, 106.0, 100.0, 98.0, 94.0}}},
                   {{1990, "f", {{110, 106, 100, 98, 94}, {112, 106, 100, 98, 94}}}}};
  OrderRun reverse{{{1990, {110.0, 100.0, 96.0, 95.0, 94.0}}},
                   {{1990, "r", {{110, 100, 96, 95, 94}, {112, 100, 96, 95, 94}}}}};
  const std::vector<OrderYear> years =
      compare_orders(forward, reverse, IntervalKind::kPercentile, std::nullopt);
  ASSERT_EQ(years.size(), 1u);
  const OrderYear& y = years[0];
  EXPECT_EQ(y.forward[3].estimate, 4.0);   // composition r4 - r5
  EXPECT_EQ(y.reverse[3].estimate, 10.0);  // composition L1 - L2
  EXPECT_EQ(y.average[3].estimate, 7.0);
  // Composition draws: forward 4, 4; reverse 10, 12; averages 7, 8.
  EXPECT_EQ(y.average[3].replications, 2);
  EXPECT_DOUBLE_EQ(y.average[3].se, std::sqrt(0.5));
  EXPECT_NE(orders_markdown(years, RunDescription{}).find("| 1990 | 4 (0) [4, 4] | 10 "),
            std::string::npos);
}

}  // namespace
