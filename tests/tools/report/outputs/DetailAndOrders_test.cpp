// The report's detailed decomposition (detail files to summaries and tables) and the comparison of
// the two orders of the chain.
#include <gtest/gtest.h>

#include <cmath>

#include "TableTestSupport.h"
#include "data/InputError.h"
#include "report/formats/HistogramChart.h"
#include "report/formats/SvgChart.h"
#include "report/outputs/ChartOutputs.h"
#include "report/outputs/Renderings.h"
#include "report/products/DetailedReport.h"
#include "report/products/OrderComparison.h"
#include "report/statistics/Decomposition.h"

namespace {

using report_test::has;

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

// A detail file of two groups with `draws` replications: group a's wage-structure contribution
// alternates between 1 and 2, the rest stay at the point estimate.
DetailYear detail_of(int year, int draws) {
  Matrix t(draws + 1, 6);
  for (int r = 0; r <= draws; ++r) {
    const double row[4] = {r == 0 ? 1.0 : 1.0 + r % 2, 2.0, 3.0, -1.0};
    t(r, 0) = year;
    t(r, 1) = r;
    for (int c = 0; c < 4; ++c) t(r, 2 + c) = row[c];
  }
  return detail_from_table(t, year, 2, "d.txt");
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
  ASSERT_EQ(chart.caption.size(), 6u);
  EXPECT_EQ(chart.caption[0], "Warning: R/run_2.json: the run is not finished.");
  // Three replications: the bands are withheld, and the caption names the year.
  EXPECT_EQ(chart.caption[1], "No interval where fewer than 20 replications: 1990.");
  EXPECT_EQ(chart.caption[2],
            "Composition by covariate group, Women, base year 1980, 1990: the contributions of the "
            "2 of 2 groups with the largest contribution in any year, one panel each, on its own "
            "scale with zero marked; the contributions of all the groups add up to the component, "
            "Composition (L1 - L2).");
  EXPECT_EQ(chart.chart.footnote.rfind("Warning: R/run_2.json", 0), 0u);
  // The value axis in the report's unit.
  EXPECT_EQ(chart.chart.y_title, "Contribution to composition (" + chart_unit(run) + ")");
  ChartFiles files;
  add_figure(files, chart.name, chart.chart.title, render_svg(chart.chart), chart.caption,
             chart.figure, run, "");
  EXPECT_EQ(chart.figure.cautions.front(), chart.caption[0]);
  ASSERT_EQ(files.files.size(), 2u);
  EXPECT_EQ(files.files[0].name, "detail-composition_women.svg");
  EXPECT_EQ(files.files[1].name, "detail-composition_women.caption.txt");
  EXPECT_EQ(files.stale, (std::vector<std::string>{"detail-composition_women.pdf",
                                                   "detail-composition_women.figure.tex"}));
}

// The groups' standard errors and intervals are held to the components' minimums (2 and 20
// replications, 2 of replicate weights), and each output says why a part is left out in the
// components' words: the Markdown cell, its notes, the CSV's note column.
TEST(DetailedReport, TooFewReplicationsGetTheComponentsMinimums) {
  const std::vector<DetailSummary> s =
      summarise_detail({detail_of(1990, 20), detail_of(1991, 3), detail_of(1992, 1)}, 2,
                       IntervalKind::kPercentile, std::nullopt);
  EXPECT_FALSE(std::isnan(s[0].wage_structure[0].ci_low));
  EXPECT_TRUE(s[0].wage_structure_withheld[0].empty());
  EXPECT_TRUE(std::isnan(s[1].wage_structure[0].ci_low));
  EXPECT_TRUE(std::isnan(s[1].wage_structure[0].bias));
  EXPECT_FALSE(std::isnan(s[1].wage_structure[0].se));
  EXPECT_TRUE(std::isnan(s[2].composition[1].se));

  RunDescription run;
  const std::string md = detail_markdown(s, {"a", "b"}, run);
  EXPECT_TRUE(has(md, "| a | 1 (0.57735) *no interval from 3 replications (20 needed)* |")) << md;
  EXPECT_TRUE(has(md, "| -1 *no standard error from 1 replication (2 needed)* |\n")) << md;
  EXPECT_TRUE(has(md, "\n- " + minimums_note(run) + "\n")) << md;
  const std::string csv = detail_csv(s, {"a", "b"}, run);
  EXPECT_TRUE(has(csv, ",base_year,note\n")) << csv;
  EXPECT_TRUE(has(csv, "1990,composition,b,-1,0,-1,-1,20,,,\n")) << csv;
  EXPECT_TRUE(has(csv, ",3,,,no interval from 3 replications (20 needed)\n")) << csv;
  EXPECT_TRUE(has(csv,
                  "1992,composition,b,-1,,,,1,,,no standard error from 1 replication (2 needed); "
                  "no interval from 1 replication (20 needed)\n"))
      << csv;
  run.unfinished = "run not finished: status running";
  EXPECT_TRUE(has(detail_csv(s, {"a", "b"}, run),
                  ",3,,,run not finished: status running; no interval from 3 replications"))
      << detail_csv(s, {"a", "b"}, run);

  // Enough replications: no note column and no note, as before the minimums.
  const std::vector<DetailSummary> enough =
      summarise_detail({detail_of(1990, 20)}, 2, IntervalKind::kPercentile, std::nullopt);
  EXPECT_TRUE(has(detail_csv(enough, {"a", "b"}, RunDescription{}), ",base_year\n"));
  EXPECT_FALSE(has(detail_markdown(enough, {"a", "b"}, RunDescription{}), "needed"));
  // Replicate weights keep their intervals from 2 replicates on.
  const std::vector<DetailSummary> replicates =
      summarise_detail({detail_of(1991, 3)}, 2, IntervalKind::kNormal, std::nullopt,
                       replicate_formula("jackknife1", 0));
  EXPECT_FALSE(std::isnan(replicates[0].wage_structure[0].ci_low));
  EXPECT_TRUE(replicates[0].wage_structure_withheld[0].empty());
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
  // Two replications: standard errors, but no intervals, each cell and CSV row saying why.
  const std::string why = "no interval from 2 replications (20 needed)";
  const std::string md = orders_markdown(years, RunDescription{});
  EXPECT_TRUE(has(md, "| 1990 | 4 (0) *" + why + "* | 10 (1.41421) *" + why + "* |")) << md;
  EXPECT_TRUE(has(md, "- " + minimums_note(RunDescription{}) + "\n")) << md;
  const std::string csv = orders_csv(years, RunDescription{});
  EXPECT_TRUE(has(csv, ",unreliable,note\n")) << csv;
  EXPECT_TRUE(has(csv, "1990,composition,average,7,0.7071067811865476,,,2,,,0," + why + "\n"))
      << csv;
  // Replicate weights: intervals from 2 replicates on, and no note column.
  const std::vector<OrderYear> replicates = compare_orders(
      forward, reverse, IntervalKind::kNormal, std::nullopt, replicate_formula("jackknife1", 0));
  EXPECT_FALSE(std::isnan(replicates[0].average[3].ci_low));
  EXPECT_TRUE(has(orders_csv(replicates, RunDescription{}), ",unreliable\n"));
}

// Both have a LaTeX table like the report's others: labelled by gender and base year, a float
// when short, the estimates over their standard errors, a heading row per year or component, the
// notes with the units and a pointer to the notes to all tables.
TEST(DetailedReport, TheDetailAndTheOrdersHaveLatexTables) {
  RunDescription run;
  run.gender = 2;
  run.base_year = 1980;
  const std::vector<DetailSummary> detail =
      summarise_detail({detail_of(1990, 20)}, 2, IntervalKind::kPercentile, 1980);
  const std::string tex = detail_latex(detail, {"a_b", "c"}, run);
  EXPECT_TRUE(has(tex, "\\label{tab:detailed-women-1980}"));
  EXPECT_TRUE(has(tex, "\\begin{table}[tbp]"));
  EXPECT_TRUE(has(tex, "\\multicolumn{3}{@{}l}{\\emph{1990}}"));
  EXPECT_TRUE(has(tex, "a\\_b & $1.00$ & $3.00$ \\\\*")) << tex;
  EXPECT_TRUE(has(tex, "\\emph{sum} & "));
  EXPECT_TRUE(has(tex, "Units: "));
  OrderRun forward{{{1990, {110.0, 106.0, 100.0, 98.0, 94.0}}},
                   {{1990, "f", {{110, 106, 100, 98, 94}, {112, 106, 100, 98, 94}}}}};
  OrderRun reverse{{{1990, {110.0, 100.0, 96.0, 95.0, 94.0}}},
                   {{1990, "r", {{110, 100, 96, 95, 94}, {112, 100, 96, 95, 94}}}}};
  const std::string orders =
      orders_latex(compare_orders(forward, reverse, IntervalKind::kPercentile, 1980), run);
  EXPECT_TRUE(has(orders, "\\label{tab:orders-women-1980}")) << orders;
  EXPECT_TRUE(has(orders, "Year & Forward & Reverse & Average \\\\"));
  EXPECT_TRUE(has(orders, "\\emph{Hours$^{!}$}"));
  // Composition: forward 4, reverse 10, their mean 7.
  EXPECT_TRUE(has(orders, "1990 & $4.0$ & $10.0$ & $7.0$ \\\\*")) << orders;
  EXPECT_TRUE(has(orders, "see the notes to all tables"));
}

}  // namespace
