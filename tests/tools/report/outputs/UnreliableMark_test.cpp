// The hours component and its share are marked unreliable in every output that shows them, with
// the note that says why wherever the output has notes: the report's tables, the table of both
// genders, the comparison of the orders and the charts, in either order of the chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "report/model/Table.h"
#include "report/outputs/Renderings.h"
#include "report/products/BothGendersTable.h"
#include "report/products/DistributionFigure.h"
#include "report/products/OrderComparison.h"
#include "report/products/ReportCharts.h"

namespace {

using report_test::run_of;

const std::string kNote = "Unreliable (marked !)";
const std::string kReverseNote = "In the reverse order of the chain the hours component is L3 - L4";

std::vector<YearReport> one_year(bool with_bootstrap) {
  const Levels point{110, 106, 100, 98, 94};
  std::vector<BootstrapYear> draws;
  if (with_bootstrap) {
    draws.push_back({1990, "b", {{111, 106, 100, 98, 94}, {109, 105, 101, 98, 93}}});
  }
  return build_report({{1990, point}}, draws, ReportOptions{1980, IntervalKind::kNormal, {}});
}

std::string chart_text(const ReportChart& chart) {
  std::string text;
  for (const ChartPanel& panel : chart.chart.panels) text += panel.label + "\n";
  return text;
}

// A report's LaTeX tables and its notes to all tables, minus signs in ASCII.
std::string latex_of(const std::vector<YearReport>& report, const RunDescription& run) {
  const std::string tables = report_latex(report, run);
  EXPECT_NE(tables.find("! unreliable: no interval covers the hours component near 95\\%."),
            std::string::npos)
      << tables;
  return report_test::ascii_minus(tables + report_notes_latex(report, run));
}

TEST(UnreliableMark, EveryOutputMarksTheHoursComponentAndSaysWhy) {
  struct Case {
    const char* output;
    std::string text;
    std::string mark;
    bool reverse_note;  // the note also says which difference is the hours component in reverse
  };
  const RunDescription men = run_of(1, ChainOrder::kForward);
  const RunDescription women = run_of(2, ChainOrder::kForward);
  const RunDescription reverse = run_of(2, ChainOrder::kReverse);
  const std::vector<YearReport> drawn = one_year(true);
  const std::vector<YearReport> points = one_year(false);
  const std::vector<OrderYear> orders =
      compare_orders({{{1990, {110, 106, 100, 98, 94}}}, {}},
                     {{{1990, {110, 100, 96, 95, 94}}}, {}}, IntervalKind::kNormal, 1980);
  const Case cases[] = {
      {"Markdown", report_markdown(drawn, men), "| Hours ! |", false},
      {"Markdown without bootstrap", report_markdown(points, men), "| Hours ! |", false},
      // LaTeX: a short line under each table, the whole note once in the notes to all tables.
      {"LaTeX", latex_of(drawn, men), "Hours$^{!}$", false},
      {"LaTeX without bootstrap", latex_of(points, men), "Hours$^{!}$", false},
      {"LaTeX of the reverse chain", latex_of(drawn, reverse), "Hours$^{!}$", true},
      {"both genders, LaTeX",
       report_test::ascii_minus(both_genders_latex({&drawn, &men}, {&drawn, &women}) +
                                report_notes_latex(drawn, women)),
       "& Hours$^{!}$ &", false},
      {"both genders, Markdown", both_genders_markdown({&drawn, &men}, {&drawn, &women}),
       "| Men: hours ! |", false},
      {"orders, Markdown", orders_markdown(orders, women), "## Hours !", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    EXPECT_NE(c.text.find(c.mark), std::string::npos) << c.text;
    EXPECT_NE(c.text.find(kNote), std::string::npos) << c.text;
    EXPECT_EQ(c.text.find(kReverseNote) != std::string::npos, c.reverse_note);
  }
  // The CSV of the orders flags the hours rows, as the decomposition's CSV does.
  const std::string csv = orders_csv(orders, women);
  EXPECT_NE(csv.find(",base_year,unreliable\n"), std::string::npos);
  EXPECT_NE(csv.find("1990,hours,forward,6,,,,,2,1980,1\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1990,composition,average,7,,,,,2,1980,0\n"), std::string::npos) << csv;
  // The charts name the hours component in their panel titles: r2 - r3 in the forward chain,
  // L3 - L4 in the reverse one.
  EXPECT_NE(chart_text(components_chart(drawn, men, "u")).find("Hours (r2 \u2212 r3), unreliable"),
            std::string::npos);
  EXPECT_NE(chart_text(components_chart(drawn, reverse, "u")).find("Hours (L3 - L4), unreliable"),
            std::string::npos);
  EXPECT_NE(chart_text(shares_chart(drawn, reverse)).find("Hours, unreliable"), std::string::npos);
  std::string histograms;
  for (const auto& panel : distribution_figure(drawn, reverse, "u", 1990).chart.panels) {
    histograms += panel.label + "\n";
  }
  EXPECT_NE(histograms.find("Hours (L3 - L4), unreliable\nWage structure (L2 - L3)\n"),
            std::string::npos)
      << histograms;
}

// The marks and the default interval follow the run's split, from the coverage suite's table:
// split 1 marks the hours component and its share, split 2 marks nothing and says which split
// the numbers are, in the tables' notes and the charts' titles alike.
TEST(UnreliableMark, FollowTheSplitOfTheRun) {
  for (int q = 0; q < kQuantityCount; ++q) {
    EXPECT_EQ(unreliable_quantity(q, 1), q == kHours || q == kHoursShare) << quantity_name(q);
    EXPECT_FALSE(unreliable_quantity(q, 2)) << quantity_name(q);
  }
  EXPECT_EQ(default_interval(1), kDefaultInterval);
  EXPECT_EQ(default_interval(2), IntervalKind::kNormal);

  RunDescription split2 = run_of(2, ChainOrder::kForward);
  split2.split = 2;
  const std::vector<YearReport> drawn = one_year(true);
  set_reported_split(2);
  const std::string markdown = report_markdown(drawn, split2);
  const std::string latex = report_latex(drawn, split2);
  const std::string shares = chart_text(shares_chart(drawn, split2));
  set_reported_split(1);
  for (const std::string& text : {markdown, latex}) {
    EXPECT_EQ(text.find(kNote), std::string::npos) << text;
    EXPECT_NE(text.find("Participation/hours split 2 (-split 2)"), std::string::npos) << text;
  }
  EXPECT_EQ(markdown.find("| Hours ! |"), std::string::npos);
  EXPECT_EQ(latex.find("Hours$^{!}$"), std::string::npos);
  EXPECT_EQ(shares.find("unreliable"), std::string::npos) << shares;
  EXPECT_NE(chart_text(shares_chart(drawn, split2)).find("Hours, unreliable"), std::string::npos);
  std::string caption;
  for (const std::string& line : components_chart(drawn, split2, "u").caption) caption += line;
  EXPECT_NE(caption.find("Participation/hours split 2 (-split 2)"), std::string::npos) << caption;
}

}  // namespace
