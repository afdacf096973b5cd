// The rules every product keeps, tested once on the values the products build rather than on each
// format's text: the hours component and its share are marked wherever they are shown, an
// unfinished run's warning opens every table's notes, every document's header and every chart's
// caption, and the reverse chain is worded as the reverse chain in heads, titles and notes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "report/products/DecompositionRows.h"
#include "report/products/DecompositionTables.h"
#include "report/products/DetailedReport.h"
#include "report/products/DistributionFigure.h"
#include "report/products/OrderComparison.h"
#include "report/products/ReportCharts.h"
#include "report/statistics/ReplicateVariance.h"

namespace {

using report_test::has;
using report_test::run_of;

// 1980 is the base year with five equal levels, so its changes are all zero. 1990 gets 25
// replications, above the minimum of 20. With d running from 0 to 2.4, participation rises from 5
// to 9.8 while hours falls from 6 to 1.2, so every component varies and has a standard error to
// show.
std::vector<YearReport> two_years() {
  std::vector<BootstrapYear> draws;
  // The year is added with no replications first, and the loop then fills it through back(), which
  // stays valid because nothing else is added to draws.
  draws.push_back({1990, "b", {}});
  for (int k = 0; k < 25; ++k) {
    const double d = 0.1 * k;
    draws.back().replications.push_back({111 + d, 106 - d, 100 + d, 98, 94 - d});
  }
  return build_report({{1980, {94, 94, 94, 94, 94}}, {1990, {110, 106, 100, 98, 94}}}, draws,
                      ReportOptions{1980, IntervalKind::kNormal, {}});
}

// The decomposition's tables as the LaTeX file has them, and the Markdown file's.
std::vector<Table> decomposition_views(const std::vector<YearReport>& report,
                                       const RunDescription& run) {
  // The same report laid out in its two forms, joined in one list so that a rule can be checked on
  // both with a single loop.
  std::vector<Table> tables;
  for (const Section& section : decomposition_tables(report, run).sections) {
    tables.push_back(section.table);
  }
  for (const Section& section : decomposition_document(report, run).sections) {
    tables.push_back(section.table);
  }
  return tables;
}

// Joins the spans and drops their kinds, so wording can be compared apart from its emphasis.
std::string text_of(const Text& text) {
  std::string out;
  for (const Span& span : text) out += span.text;
  return out;
}

TEST(ProductRules, OnlyTheHoursColumnsAreMarkedUnreliable) {
  const std::vector<YearReport> report = two_years();
  for (const ChainOrder order : {ChainOrder::kForward, ChainOrder::kReverse}) {
    const RunDescription run = run_of(2, order);
    int marked = 0;
    for (const Table& table : decomposition_views(report, run)) {
      for (const Column& column : table.columns) {
        const bool hours = column.head == "Hours";
        // The equality works both ways: an hours column without the mark fails, and so does a mark
        // on any other column.
        EXPECT_EQ(column.unreliable, hours) << table.caption << ": " << column.head;
        marked += column.unreliable ? 1 : 0;
      }
    }
    // Components, shares, components' bias in LaTeX; components, shares and bias in Markdown.
    EXPECT_EQ(marked, 6);
    // Each group holds one year's fitted levels and no draws: the forward chain first, then the
    // reverse one. Hours is 106 - 100 = 6 in the first and 96 - 95 = 1 in the second.
    const std::vector<OrderYear> orders =
        compare_orders({{{1990, {110, 106, 100, 98, 94}}}, {}},
                       {{{1990, {110, 100, 96, 95, 94}}}, {}}, IntervalKind::kNormal, 1980);
    for (const Section& section : orders_document(orders, run).sections) {
      EXPECT_EQ(section.unreliable, section.title == "Hours") << section.title;
    }
    const ReportChart components = components_chart(report, run, chart_unit(run));
    int marked_panels = 0;
    for (const ChartPanel& panel : components.chart.panels) {
      marked_panels += has(panel.label, "unreliable") ? 1 : 0;
    }
    // Exactly one panel is marked. The count also catches a chart in which no panel is marked,
    // which a check panel by panel could miss.
    EXPECT_EQ(marked_panels, 1);
  }
  // The tidy table marks the hours rows and no others.
  const Table rows = decomposition_rows(report, run_of(2));
  for (const Row& row : rows.rows) {
    const std::string& quantity = row.cells[0].text;
    EXPECT_EQ(row.cells[13].value, quantity == "hours" || quantity == "hours_share" ? 1 : 0)
        << quantity;
  }
}

TEST(ProductRules, AnUnfinishedRunIsSaidFirstEverywhere) {
  const std::vector<YearReport> report = two_years();
  RunDescription run = run_of(2);
  // The two fields feed different outputs. The warnings open the notes, headers and captions,
  // while the short unfinished text goes into the note of each tidy row.
  run.unfinished = "run not finished: status running";
  run.warnings = {"run_2.json: the run is not finished"};
  // Notes and captions close the warning with a full stop; a document's header does not, which is
  // why the header below is compared with its own text.
  const std::string warning = "Warning: run_2.json: the run is not finished.";
  for (const Section& section : decomposition_tables(report, run).sections) {
    ASSERT_FALSE(section.table.notes.empty());
    EXPECT_EQ(section.table.notes.front().text, warning) << section.table.caption;
  }
  for (const Document& document :
       {decomposition_document(report, run),
        orders_document(
            compare_orders({{{1990, {110, 106, 100, 98, 94}}}, {}},
                           {{{1990, {110, 100, 96, 95, 94}}}, {}}, IntervalKind::kNormal, 1980),
            run),
        detail_document({}, {}, run)}) {
    ASSERT_FALSE(document.header.empty()) << document.title;
    // The header line has two spans, of which the first is the strong one. text_of then checks the
    // wording across both.
    ASSERT_EQ(document.header.front().size(), 2u);
    EXPECT_EQ(document.header.front()[0].kind, SpanKind::kStrong);
    EXPECT_EQ(text_of(document.header.front()), "Warning: run_2.json: the run is not finished")
        << document.title;
  }
  for (const ReportChart& chart : {levels_chart(report, run, chart_unit(run)),
                                   components_chart(report, run, chart_unit(run))}) {
    ASSERT_FALSE(chart.caption.empty());
    EXPECT_EQ(chart.caption.front(), warning) << chart.name;
    // Only the start of the footnote is compared, since other remarks may follow the warning.
    EXPECT_EQ(chart.chart.footnote.substr(0, warning.size()), warning) << chart.name;
  }
  // The tidy tables carry the unfinished run in every row's note.
  const Table rows = decomposition_rows(report, run);
  // The loop reads the last cell of each row, so the last column must be known to be the note
  // first.
  ASSERT_EQ(rows.columns.back().head, "note");
  for (const Row& row : rows.rows) {
    EXPECT_EQ(row.cells.back().text.substr(0, run.unfinished.size()), run.unfinished);
  }
}

TEST(ProductRules, TheReverseChainIsWordedAsTheReverseChain) {
  const std::vector<YearReport> report = two_years();
  const RunDescription run = run_of(2, ChainOrder::kReverse);
  const Table components = components_table(report, run);
  // The note on the sum may stand anywhere among the notes, so the loop searches for it. The same
  // pass makes sure that no note still uses the forward chain's r1 - r5.
  bool sum_note = false;
  for (const Note& note : components.notes) {
    sum_note = sum_note || note.text.rfind("Total change L1 - L5 = composition (L1 - L2)", 0) == 0;
    EXPECT_FALSE(has(note.text, "r1 - r5")) << note.text;
  }
  EXPECT_TRUE(sum_note);
  // L3 - L5 spans two steps, hours (L3 - L4) and participation (L4 - L5), so this last column
  // holds the two together.
  EXPECT_EQ(components.columns.back().lines.back(), "(L3 - L5)");
  const Table levels = levels_table(report, run);
  // The second level of the reverse chain takes the base year's people, and its head must agree
  // with level_label, which other outputs share.
  EXPECT_EQ(levels.columns[1].lines, (std::vector<std::string>{"Base", "people", "(L2)"}));
  EXPECT_EQ(levels.columns[1].head, std::string(level_label(1, ChainOrder::kReverse)));
  const Document document = decomposition_document(report, run);
  EXPECT_EQ(document.sections[1].title, "Components of the total change L1 - L5");
  for (const Column& column : document.sections.back().table.columns) {
    // The forward chain's levels are named with a small r, so a head that starts with one would be
    // left over from the wrong order. front() needs a head that is not empty.
    EXPECT_NE(column.head.front(), 'r') << column.head;
  }
}

// Every output names the method of its standard errors from one wording: the design of the
// bootstrap or the replicate weights' formula (Fay's coefficient with it), in the tables' and the
// charts' sentences and in the distribution figure's title.
TEST(ProductRules, EachVarianceMethodIsNamedTheSameWayInEveryProduct) {
  // One method and the words expected for it. Without a formula the two flags choose the kind of
  // bootstrap; with one, the formula alone is named in these cases.
  struct Case {
    std::optional<ReplicateFormula> formula;
    bool clusters;
    bool strata;
    const char* method;
    const char* errors;        // standard_errors_words
    const char* replications;  // replications_words
  };
  // The number in a formula is Fay's coefficient. At 0.5 it is named with its value, while at 0
  // the method is plain BRR and no coefficient is printed.
  const Case cases[] = {
      {std::nullopt, false, false, "bootstrap", "Bootstrap standard errors",
       "bootstrap replications"},
      {std::nullopt, true, true, "bootstrap by cluster within strata",
       "Standard errors of the bootstrap by cluster within strata",
       "replications of the bootstrap by cluster within strata"},
      {std::nullopt, true, false, "bootstrap by cluster",
       "Standard errors of the bootstrap by cluster", "replications of the bootstrap by cluster"},
      {ReplicateFormula{"brr", 0.5}, false, false, "replicate weights (Fay BRR, \u03c1 = 0.5)",
       "Standard errors from replicate weights (Fay BRR, \u03c1 = 0.5)",
       "replicate estimates (replicate weights (Fay BRR, \u03c1 = 0.5))"},
      {ReplicateFormula{"brr", 0}, false, false, "replicate weights (BRR)",
       "Standard errors from replicate weights (BRR)",
       "replicate estimates (replicate weights (BRR))"},
      {ReplicateFormula{"successive_difference", 0}, false, false,
       "successive-difference replicate weights",
       "Standard errors from successive-difference replicate weights",
       "replicate estimates (successive-difference replicate weights)"},
      {ReplicateFormula{"jackknife1", 0}, false, false, "replicate weights (JK1 jackknife)",
       "Standard errors from replicate weights (JK1 jackknife)",
       "replicate estimates (replicate weights (JK1 jackknife))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    RunDescription run = run_of(2, ChainOrder::kForward);
    // The run's method is derived from the case just as the products read it, so the wording
    // checks below all rest on this one string.
    run.variance_method = variance_method(c.formula, c.clusters, c.strata);
    EXPECT_EQ(run.variance_method, c.method);
    EXPECT_EQ(standard_errors_words(run), c.errors);
    EXPECT_EQ(replications_words(run), c.replications);
    EXPECT_EQ(replicate_weights_run(run), c.formula.has_value());
    // Twenty equal replications suffice here: the number meets the minimum for intervals and
    // appears in the wording as "from 20", while their values play no part. The formula goes into
    // the options too, so the report's numbers and the run's words follow the same method.
    const std::vector<YearReport> report =
        build_report({{1991, {110, 106, 100, 98, 94}}},
                     {{1991, "b", std::vector<Levels>(20, Levels{111, 106, 100, 98, 94})}},
                     ReportOptions{1990, IntervalKind::kNormal, c.formula});
    // The tables say it, the charts count the replications by it, the distribution figure is
    // titled by it.
    bool said = false;
    for (const Note& note : components_table(report, run).notes) {
      // The method's words must open the note, followed directly by "in parentheses".
      said = said || note.text.rfind(std::string(c.errors) + " in parentheses", 0) == 0;
    }
    EXPECT_TRUE(said);
    std::string caption;
    for (const std::string& sentence : components_chart(report, run, "u").caption) {
      caption += sentence;
    }
    EXPECT_TRUE(has(caption, std::string("from 20 ") + c.replications + " a year")) << caption;
    const DistributionFigure figure = distribution_figure(report, run, "u", 1991);
    // Replicate estimates are not a sampling distribution, so the title may speak of distributions
    // only for the bootstrap.
    EXPECT_EQ(figure.chart.title.rfind(
                  c.formula ? "Replicate estimates in 1991" : "Bootstrap distributions in 1991", 0),
              0u);
    EXPECT_TRUE(has(figure.chart.subtitle, std::string("from 20 ") + c.replications))
        << figure.chart.subtitle;
    // The first caption sentence has to warn against reading the histogram as draws, and the mean
    // line is renamed to match.
    if (c.formula) {
      EXPECT_TRUE(has(figure.caption[0], "not draws from the estimate's sampling distribution"));
      EXPECT_EQ(figure.chart.mean_label, "Mean of the replicate estimates");
    }
  }
}

}  // namespace
