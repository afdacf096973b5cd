#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "data/LoadData.h"
#include "report/formats/LatexTable.h"
#include "report/model/Table.h"
#include "report/outputs/Renderings.h"
#include "report/products/DecompositionTables.h"
#include "report/statistics/ReportCautions.h"

namespace {

TEST(LatexWriter, DecimalsGiveTheTypicalStandardErrorTwoSignificantDigits) {
  struct Case {
    std::vector<double> errors;
    std::vector<double> estimates;
    int decimals;
  };
  const Case cases[] = {
      {{7.07, 2.56, 7.92, 1.5, 5.8}, {65.2}, 1},  // median 5.8
      {{0.065, 0.09, 0.04}, {0.5}, 3},            // median 0.065
      {{250, 300, 900}, {1500}, 0},               // never fewer than 0
      {{1e-9}, {0}, 4},                           // never more than 4
      {{}, {1523.4, -12}, 0},                     // no bootstrap: 3 digits of the largest
      {{}, {65.17, 7.2}, 1},
      {{}, {}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(table_decimals(c.errors, c.estimates), c.decimals);
}

TEST(LatexWriter, EscapesWhatTeXTreatsSpecially) {
  EXPECT_EQ(latex_escape("results_noboot_2_.txt"), "results\\_noboot\\_2\\_.txt");
  EXPECT_EQ(latex_escape("95% & $x^2 #1 {a} ~ \\"),
            "95\\% \\& \\$x\\textasciicircum{}2 \\#1 \\{a\\} \\textasciitilde{} \\textbackslash{}");
  EXPECT_EQ(latex_escape("1976\u20132019"), "1976--2019");
}

// begin/end pairs nest properly: every \end closes the latest open \begin.
bool balanced(const std::string& tex, std::string& problem) {
  std::vector<std::string> open;
  const std::regex command(R"(\\(begin|end)\{([a-z]+)\})");
  for (auto it = std::sregex_iterator(tex.begin(), tex.end(), command);
       it != std::sregex_iterator(); ++it) {
    const std::string name = (*it)[2];
    if ((*it)[1] == "begin") {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      problem = "\\end{" + name + "}";
      return false;
    } else {
      open.pop_back();
    }
  }
  if (!open.empty()) problem = "\\begin{" + open.back() + "} left open";
  return open.empty();
}

TEST(LatexWriter, TablesAreBalancedAndShowEstimatesOverStandardErrors) {
  const std::vector<YearLevels> results = levels_from_table(
      LoadData::Parse("2\t6\n2000\t100\t100\t100\t100\t100\n2001\t109\t107\t105\t102\t100\n", "r"),
      "r");
  const std::vector<BootstrapYear> bootstrap{
      bootstrap_from_table(LoadData::Parse("3\t6\n"
                                           "2001\t108\t107\t105\t103\t100\n"
                                           "2001\t110\t106\t104\t102\t100\n"
                                           "2001\t112\t108\t106\t101\t100\n",
                                           "b"),
                           2001, "b")};
  std::vector<YearReport> report = build_report(results, bootstrap, ReportOptions{2000, {}, {}});
  report[1].flagged = true;
  RunDescription run;
  run.gender = 2;
  run.base_year = 2000;
  run.survey_weights = "column 23 & more_than 100%";
  run.records = {"run_2.json"};
  const std::string tex = report_latex(report, run);

  std::string problem;
  EXPECT_TRUE(balanced(tex, problem)) << problem;
  EXPECT_NE(tex.find("Women, base year 2000, 2000--2001"), std::string::npos);
  // The weighting and the intervals' method are said once, in the notes to all tables.
  const std::string notes = report_notes_latex(report, run);
  EXPECT_EQ(tex.find("column 23"), std::string::npos);
  EXPECT_NE(notes.find("column 23 \\& more\\_than 100\\%"), std::string::npos);
  EXPECT_NE(tex.find("see the notes to all tables"), std::string::npos);
  // Components: se of {8, 10, 12} is 2, so one decimal; the total 9.0 over (2.0), the percentile
  // interval [8.1, 11.9] under that.
  EXPECT_NE(tex.find("2001$^{\\dagger}$ & $9.0$"), std::string::npos) << tex;
  EXPECT_NE(tex.find(" & $(2.0)$"), std::string::npos);
  EXPECT_NE(tex.find("{\\footnotesize $[8.1, 11.9]$}"), std::string::npos);
  // The base year: zeros, nothing under them.
  EXPECT_NE(tex.find("2000 (base) & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ \\\\\n2001"),
            std::string::npos);
  EXPECT_NE(notes.find("r1 $-$ r2 is non-negative by construction"), std::string::npos);
  EXPECT_EQ(tex.find("nan"), std::string::npos);
}

}  // namespace

namespace {

// A year's shares are printed only where its total change is at least three standard errors from
// zero, the rule of the shares chart; elsewhere the table says why they are left out.
TEST(SharesTables, ShowSharesOnlyWhereTheTotalChangeIsClearOfZeroAndSayWhyElsewhere) {
  const std::vector<YearLevels> results =
      levels_from_table(LoadData::Parse("4\t6\n"
                                        "2000\t100\t100\t100\t100\t100\n"
                                        "2001\t110\t107\t105\t102\t100\n"
                                        "2002\t101\t101\t101\t100\t100\n"
                                        "2003\t120\t110\t105\t102\t100\n",
                                        "r"),
                        "r");
  // 2001: totals {8, 10, 12}, clear of zero; 2002: totals {-3, 1, 5}, across it; 2003 has no
  // replications, so no interval.
  const std::vector<BootstrapYear> bootstrap{
      bootstrap_from_table(LoadData::Parse("3\t6\n"
                                           "2001\t108\t107\t105\t103\t100\n"
                                           "2001\t110\t106\t104\t102\t100\n"
                                           "2001\t112\t108\t106\t101\t100\n",
                                           "b"),
                           2001, "b"),
      bootstrap_from_table(LoadData::Parse("3\t6\n"
                                           "2002\t97\t98\t99\t99\t100\n"
                                           "2002\t101\t101\t101\t100\t100\n"
                                           "2002\t105\t104\t102\t101\t100\n",
                                           "b"),
                           2002, "b")};
  const std::vector<YearReport> report =
      build_report(results, bootstrap, ReportOptions{2000, {}, {}});
  RunDescription run;
  run.gender = 1;
  run.base_year = 2000;
  const std::string tex = report_latex(report, run);
  const std::string shares =
      tex.substr(tex.find("tab:decomposition-shares"),
                 tex.find("tab:decomposition-levels") - tex.find("tab:decomposition-shares"));
  struct Case {
    const char* line;
    const char* markdown;
  };
  const Case cases[] = {
      {"2000 (base) & \\multicolumn{4}{c}{\\footnotesize Shares not shown: base year: no change to "
       "share} \\\\",
       "| 2000 (base) | not shown: base year: no change to share | not shown: base year: no "
       "change to share |"},
      {"2002 & \\multicolumn{4}{c}{\\footnotesize Shares not shown: total change within three "
       "standard errors of zero (t = 0.25)} \\\\",
       "| 2002 | not shown: total change within three standard errors of zero (t = 0.25) |"},
      {"2003 & \\multicolumn{4}{c}{\\footnotesize Shares not shown: total change has no "
       "standard error} \\\\",
       "| 2003 | not shown: total change has no standard error |"},
  };
  for (const Case& c : cases) EXPECT_NE(shares.find(c.line), std::string::npos) << c.line;
  // 2001's participation share: 3 of the total 10, in percent, with its standard error.
  EXPECT_NE(shares.find("2001 & $30"), std::string::npos) << shares;
  EXPECT_NE(shares.find("shown only for a year whose total change is at least three standard "
                        "errors from zero"),
            std::string::npos);

  const std::string md = report_markdown(report, run);
  const std::string md_shares = md.substr(md.find("## Shares"));
  for (const Case& c : cases) {
    EXPECT_NE(md_shares.find(c.markdown), std::string::npos) << c.markdown << "\n" << md_shares;
  }
  EXPECT_NE(md_shares.find("| 2001 | 30"), std::string::npos) << md_shares;
  // The components keep every year: the rule is the shares' only.
  EXPECT_NE(tex.find("2002 & $1"), std::string::npos);
}

// An estimate outside its own interval is marked in every table, as the charts draw it hollow,
// and the notes give the bias-corrected estimate beside it; one inside it is not marked.
TEST(OutsideInterval, AnEstimateOutsideItsIntervalIsMarkedWithItsBiasCorrectedValue) {
  // Participation r1 - r2 is 4 at the point but about 10 in every replication: its percentile
  // interval [9.5, 10.5] lies above it; the bias is +6, so the bias-corrected estimate is -2.
  BootstrapYear draws{1991, "b", {}};
  for (int k = 0; k < 20; ++k) {
    const double noise = (k % 5 - 2) * 0.25;
    draws.replications.push_back({110 + noise, 100, 99, 97, 94});
  }
  const std::vector<YearReport> report =
      build_report({{1991, {104, 100, 99, 97, 94}}}, {draws},
                   ReportOptions{1980, IntervalKind::kPercentile, {}});
  const YearReport& y = report[0];
  EXPECT_TRUE(outside_own_interval(y.quantities[kParticipation]));
  EXPECT_FALSE(outside_own_interval(y.quantities[kWageStructure]));  // no spread: [2, 2] holds 2
  Summary no_interval = y.quantities[kParticipation];
  no_interval.ci_low = std::nan("");
  EXPECT_FALSE(outside_own_interval(no_interval));
  EXPECT_EQ(outside_interval_note(report, {kParticipation, kWageStructure}),
            "estimate outside its own interval (its replications sit off it): 1991 "
            "participation 4 (bias-corrected -2).");
  RunDescription run;
  run.gender = 2;
  run.base_year = 1980;
  run.interval = IntervalKind::kPercentile;
  // Decided in the product: the cell carries the mark, the table the note.
  const Table components = components_table(report, run);
  EXPECT_TRUE(components.rows[0].cells[1].outside_interval);
  EXPECT_FALSE(components.rows[0].cells[3].outside_interval);
  EXPECT_FALSE(levels_table(report, run).rows[0].cells[0].outside_interval);  // no intervals
  const std::string tex = report_latex(report, run);
  EXPECT_NE(tex.find("& $4.00^{\\ddagger}$ & $1.00$ & $2.00$ &"), std::string::npos) << tex;
  EXPECT_NE(tex.find("$^{\\ddagger}$ estimate outside its own interval"), std::string::npos);
  const std::string md = report_markdown(report, run);
  EXPECT_NE(md.find("| 4\u2021 ("), std::string::npos) << md;
  EXPECT_NE(md.find("- \u2021 estimate outside its own interval"), std::string::npos);
}

}  // namespace
