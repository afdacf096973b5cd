// Every note, head and caption states the formulas of the run's own order of the chain: r1..r5 in
// the forward chain, L1..L5 in the reverse one (-order 2), whose components are other differences
// of its levels (composition L1 - L2, wage structure L2 - L3, hours L3 - L4, participation
// L4 - L5).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "report/formats/LatexTable.h"
#include "report/model/Table.h"
#include "report/outputs/Renderings.h"
#include "report/products/BothGendersTable.h"
#include "report/products/ReportCharts.h"
#include "report/products/SampleFitTable.h"

namespace {

using report_test::run_of;

// 1990 against 1980 with three replications whose total change stays well above zero (so that
// the shares chart has a year to show).
std::vector<YearReport> one_year() {
  return build_report(
      {{1990, {110, 106, 100, 98, 94}}},
      {{1990, "b", {{111, 106, 100, 98, 94}, {109, 105, 101, 98, 93}, {110, 107, 99, 97, 94}}}},
      ReportOptions{1980, IntervalKind::kNormal, {}});
}

std::string chart_text(const ReportChart& chart) {
  std::string text = chart.chart.subtitle + "\n" + chart.chart.footnote + "\n";
  for (const std::string& sentence : chart.caption) text += sentence + "\n";
  for (const ChartPanel& panel : chart.chart.panels) text += panel.label + "\n";
  return text;
}

// The text without the note of the hours mark, which names the forward chain's r2 - r3 on purpose
// (the coverage suite measured it) before it says what the hours component is in the reverse one.
std::string without_hours_mark_note(std::string text, const RunDescription& run) {
  for (const std::string& note : {unreliable_note(run), latex_escape(unreliable_note(run)),
                                  report_test::ascii_minus(latex_escape(unreliable_note(run)))}) {
    for (std::size_t at = text.find(note); at != std::string::npos; at = text.find(note)) {
      text.erase(at, note.size());
    }
  }
  return text;
}

TEST(ChainOrderNotes, EveryOutputStatesTheFormulasOfItsOwnOrder) {
  const std::vector<YearReport> report = one_year();
  struct Order {
    ChainOrder order;
    std::regex other_levels;  // the other chain's level names, which must not appear
    // Statements each output must make.
    std::vector<std::string> latex, markdown, charts, sample_fit;
  };
  const Order orders[] = {
      {ChainOrder::kForward,
       std::regex("\\bL[1-5]\\b"),
       {"Total change r1 - r5 = participation (r1 - r2) + hours (r2 - r3) + wage structure "
        "(r3 - r4) + composition (r4 - r5); hours distribution r1 - r3 = participation + hours.",
        "r1 is the year's fitted mean earnings and r5 the base year's; r2 counts",
        "total change r1 - r5, shown only",
        "The participation component r1 - r2 is non-negative by construction (r2 counts",
        "shifted above the estimate",
        "The split between participation (r1 - r2) and hours (r2 - r3) is the fragile part of "
        "the decomposition: r2 counts",
        "noise in either model raises the participation component and lowers the hours",
        "as a whole (r1 - r3)", "Base\\\\participation\\\\(r2)", "distribution\\\\(r1 - r3)"},
       {"| Year | r1 | r2 | r3 | r4 | r5 | Total change |",
        "## Components of the total change r1 - r5",
        "The participation component r1 - r2 is non-negative"},
       {"total change r1 \u2212 r5 and its components participation (r1 \u2212 r2)",
        "percentage of the total change r1 \u2212 r5"},
       {"| 110.0 (r1) |", "| 94.0 (r5) |", "(r1 for the survey year, r5 for the base year)",
        "same quantity, r1 for a survey year and r5 for the base year."}},
      {ChainOrder::kReverse,
       std::regex("\\br[1-5]\\b"),
       {"Total change L1 - L5 = composition (L1 - L2) + wage structure (L2 - L3) + hours "
        "(L3 - L4) + participation (L4 - L5); hours distribution L3 - L5 = hours + participation.",
        "L1 is the year's fitted mean earnings and L5 the base year's; L2 takes",
        "total change L1 - L5, shown only",
        "The participation component L4 - L5 is non-positive by construction (L4 counts",
        "shifted below the estimate",
        "The split between participation (L4 - L5) and hours (L3 - L4) is the fragile part of "
        "the decomposition: L4 counts",
        "noise in either model lowers the participation component and raises the hours",
        "as a whole (L3 - L5)", "Base\\\\people\\\\(L2)", "distribution\\\\(L3 - L5)"},
       {"| Year | L1 | L2 | L3 | L4 | L5 | Total change |",
        "## Components of the total change L1 - L5",
        "The participation component L4 - L5 is non-positive"},
       {"total change L1 \u2212 L5 and its components composition (L1 \u2212 L2)",
        "percentage of the total change L1 \u2212 L5"},
       {"| 110.0 (L1) |", "| 94.0 (L5) |", "(L1 for the survey year, L5 for the base year)",
        "same quantity, L1 for a survey year and L5 for the base year."}},
  };
  for (const Order& o : orders) {
    const RunDescription men = run_of(1, o.order);
    const RunDescription women = run_of(2, o.order);
    struct Output {
      const char* name;
      std::string text;
      const std::vector<std::string>* statements;
    };
    const std::string charts = chart_text(levels_chart(report, women, "u")) +
                               chart_text(components_chart(report, women, "u")) +
                               chart_text(shares_chart(report, women));
    const std::vector<SampleFitRow> fit = {{1990, false, {}, 110}, {1990, true, {}, 94}};
    const std::vector<std::string> both = {o.latex[0].substr(0, o.latex[0].find(';'))};
    // LaTeX sets the minus sign as mathematics ("r1 $-$ r5"); the statements are in plain text.
    const auto plain = report_test::ascii_minus;
    const Output outputs[] = {
        {"LaTeX", plain(report_latex(report, women) + report_notes_latex(report, women)), &o.latex},
        {"Markdown", report_markdown(report, women), &o.markdown},
        {"charts", charts, &o.charts},
        {"samples and fit",
         sample_fit_markdown(fit, women, report) + plain(sample_fit_latex(fit, women, report)),
         &o.sample_fit},
        {"both genders, LaTeX", plain(both_genders_latex({&report, &men}, {&report, &women})),
         &both},
        {"both genders, Markdown", both_genders_markdown({&report, &men}, {&report, &women}), {}},
    };
    for (const Output& out : outputs) {
      SCOPED_TRACE(std::string(out.name) + (o.order == ChainOrder::kReverse ? ", reverse" : ""));
      if (out.statements != nullptr) {
        for (const std::string& statement : *out.statements) {
          EXPECT_NE(out.text.find(statement), std::string::npos) << statement << "\n" << out.text;
        }
      }
      std::smatch found;
      const std::string rest = without_hours_mark_note(out.text, women);
      EXPECT_FALSE(std::regex_search(rest, found, o.other_levels)) << "'" << found.str() << "' in\n"
                                                                   << rest;
    }
  }
}

// Two runs of other orders: the table of both genders gives each its own chain.
TEST(ChainOrderNotes, TheTableOfBothGendersGivesEachRunsChainWhenTheyDiffer) {
  const std::vector<YearReport> report = one_year();
  const RunDescription men = run_of(1, ChainOrder::kForward);
  const RunDescription women = run_of(2, ChainOrder::kReverse);
  EXPECT_NE(report_test::ascii_minus(both_genders_latex({&report, &women}, {&report, &men}))
                .find("Men (forward order): total change r1 - r5 = participation (r1 - r2) + "
                      "hours (r2 - r3) + wage structure (r3 - r4) + composition (r4 - r5); Women "
                      "(reverse order): total change L1 - L5 = composition (L1 - L2) + wage "
                      "structure (L2 - L3) + hours (L3 - L4) + participation (L4 - L5); each "
                      "gender against its own base year's table."),
            std::string::npos);
}

}  // namespace
