/*
 * Builds small reports from hand-written bootstrap draws, turns them into charts, and checks the
 * chart values, the rendered SVG and the LaTeX around it. Most tests start from three_years(),
 * whose first year has a total change too close to zero for shares and whose second year is
 * flagged. The draws are few and round, so the expected intervals, biases and shares can be worked
 * out by hand. Text shared by several products, such as warnings and units, is checked on the
 * chart's caption and footnote as well as in the drawn output.
 */
#include "report/products/ReportCharts.h"

#include <gtest/gtest.h>

#include <cmath>

#include "SvgStructure.h"
#include "data/LoadData.h"
#include "report/formats/HistogramChart.h"
#include "report/formats/SvgChart.h"
#include "report/inputs/ReportSources.h"
#include "report/outputs/ChartOutputs.h"
#include "report/outputs/Renderings.h"
#include "report/products/DistributionFigure.h"
#include "report/statistics/ReportCautions.h"

namespace {

// The text handed to the parser opens with the table's size, rows then columns: "3\t6" for three
// draws of a year and five levels. The count must therefore equal the number of lines in rows.
BootstrapYear year_draws(int year, const std::string& rows, int count) {
  return bootstrap_from_table(LoadData::Parse(std::to_string(count) + "\t6\n" + rows, "t"), year,
                              "t");
}

// 1981's total change has draws {-1, 1, 3}: its interval includes zero, so its shares (1 / total)
// are not drawn; 1982's total {9, 10, 11} and 1983's {18, 20, 22} are clear of zero. 1983's
// participation share has a huge draw that is not drawn with 1981.
std::vector<YearReport> three_years() {
  // A component is the difference of two neighbouring levels. The first draw of 1982 gives 19 - 18
  // = 1 for participation, then 2, 4 and 2 for the others, which add up to its total of 9. Only
  // the first level varies in 1982, so its total and its participation move together.
  const std::vector<BootstrapYear> bootstrap{
      year_draws(1981, "1981\t9\t9\t9\t9\t10\n1981\t11\t11\t11\t11\t10\n1981\t13\t12\t12\t11\t10\n",
                 3),
      year_draws(1982,
                 "1982\t19\t18\t16\t12\t10\n1982\t20\t18\t16\t12\t10\n"
                 "1982\t21\t18\t16\t12\t10\n",
                 3),
      year_draws(1983,
                 "1983\t28\t26\t20\t15\t10\n1983\t30\t26\t20\t15\t10\n"
                 "1983\t32\t28\t20\t15\t10\n",
                 3)};
  // No fitted levels are passed, so the estimates can come only from the draws. The base year,
  // 1980, has no draws either and is not among the report's years.
  std::vector<YearReport> report = build_report({}, bootstrap, ReportOptions{1980, {}, {}});
  // Index 1 is 1982. The flag is set by hand after the build, so the tests of flagged years do not
  // depend on the rule that would raise it.
  report[1].flagged = true;
  return report;
}

RunDescription men_1980() {
  RunDescription run;
  run.gender = 1;
  run.base_year = 1980;
  run.wage_regression = "unweighted (-wageweights 0)";
  return run;
}

// Joins the caption's sentences, so a test can search for words without knowing which sentence
// holds them.
std::string caption_text(const ReportChart& chart) {
  std::string text;
  for (const std::string& s : chart.caption) text += s + " ";
  return text;
}

TEST(ReportCharts, EveryChartNamesTheRunHasAUnitAndKeepsItsDetailsForTheCaption) {
  const RunDescription run = men_1980();
  const std::vector<YearReport> report = three_years();
  const std::string unit = chart_unit(run);
  // With no units in the run's description, the unit falls back to hours times wage.
  EXPECT_EQ(unit, "hundreds of hours a year \u00d7 hourly wage");
  for (const ReportChart& chart :
       {levels_chart(report, run, unit), components_chart(report, run, unit),
        shares_chart(report, run)}) {
    EXPECT_TRUE(chart.not_written.empty()) << chart.name;
    EXPECT_NE(chart.chart.title.find("Men, base year 1980, 1981\u20131983"), std::string::npos);
    EXPECT_EQ(chart.chart.band_label, "95% percentile intervals");
    // The weighting belongs to the caption alone. The subtitle must stay free of it, while the
    // next check finds the wage regression in the caption.
    EXPECT_EQ(chart.chart.subtitle.find("Weighting"), std::string::npos);
    EXPECT_NE(caption_text(chart).find("wage regression: unweighted"), std::string::npos);
    EXPECT_NE(caption_text(chart).find("flags: 1982"), std::string::npos);
    // The flags run parallel to the years 1981, 1982 and 1983, so only the middle one is set.
    EXPECT_EQ(chart.chart.flagged, (std::vector<bool>{false, true, false}));
    for (const ChartPanel& p : chart.chart.panels) EXPECT_FALSE(p.low.empty()) << p.label;
  }
  EXPECT_NE(levels_chart(report, run, unit).chart.y_title.find("(" + unit + ")"),
            std::string::npos);
  EXPECT_NE(components_chart(report, run, "hundreds of 2012 dollars a year")
                .chart.y_title.find("(hundreds of 2012 dollars a year)"),
            std::string::npos);
  RunDescription dollars = run;
  // The unit is what follows the colon; the words before it name the measure and are left out of
  // the axis title.
  dollars.units = "mean annual earnings: hundreds of 2012 dollars a year";
  EXPECT_EQ(chart_unit(dollars), "hundreds of 2012 dollars a year");
}

TEST(ReportCharts, AnEstimateOutsideItsIntervalIsExplainedByTheBootstrapBias) {
  // Participation of 1990: the fitted value 1 against draws {3, 4, 5}: percentile interval
  // [3.05, 4.95], bias (3 + 4 + 5) / 3 - 1 = 3.
  const std::vector<YearLevels> point{{1990, {12, 11, 10, 9, 8}}};
  // Only the first level differs between the draws, so participation alone varies among the
  // components: 13 - 10, 14 - 10 and 15 - 10. The 2.5% point of {3, 4, 5} lies 0.05 of the way
  // from 3 to 4, which gives 3.05, and the upper end is 4.95 by symmetry.
  const std::vector<BootstrapYear> bootstrap{year_draws(
      1990, "1990\t13\t10\t10\t9\t8\n1990\t14\t10\t10\t9\t8\n1990\t15\t10\t10\t9\t8\n", 3)};
  const std::vector<YearReport> report =
      build_report(point, bootstrap, ReportOptions{1976, {}, {}});
  // The fitted participation is 12 - 11 = 1 and the draws average 4. The estimate therefore lies
  // below its whole interval, the case the note has to explain.
  EXPECT_DOUBLE_EQ(bootstrap_bias(report[0], kParticipation), 3.0);
  const ReportChart chart = components_chart(report, RunDescription{}, "u");
  // Panel 0 is the total change, so the components start at index 1.
  const ChartPanel& participation = chart.chart.panels[1];
  EXPECT_EQ(participation.note, "Estimate outside its interval in 1990: bootstrap bias +3.00");
  EXPECT_NE(caption_text(chart).find("1990 (1.00, below [3.05, 4.95]; bias +3.00)"),
            std::string::npos)
      << caption_text(chart);
  // The drawing must single out the estimate too, not just the note. One year is drawn, hence
  // exactly one such mark in the panel.
  const std::string panel = svg_structure::groups(render_svg(chart.chart), "panel")[1];
  EXPECT_EQ(svg_structure::count(panel, "class=\"estimate outside\""), 1u);
}

TEST(ReportCharts, SharesAreShownOnlyWhereTheTotalChangeIsClearOfZero) {
  const std::vector<YearReport> report = three_years();
  // 1981's total averages 1 with a spread of about 2, well within three standard errors of zero.
  // 1982's averages 10 with a spread of about 1.
  EXPECT_FALSE(share_shown(report[0]));
  EXPECT_TRUE(share_shown(report[1]));
  const ReportChart chart = shares_chart(report, RunDescription{});
  ASSERT_TRUE(chart.not_written.empty());
  for (const ChartPanel& p : chart.chart.panels) {
    // A year that is not shown keeps its place as NaN, so an index still means the same year in
    // the values and in both interval ends.
    EXPECT_TRUE(std::isnan(p.values[0])) << p.label;
    EXPECT_TRUE(std::isnan(p.high[0])) << p.label;
    EXPECT_TRUE(std::isfinite(p.values[1])) << p.label;
  }
  // Participation {1, 2, 3} of totals {9, 10, 11}: the mean share, in percent.
  EXPECT_DOUBLE_EQ(chart.chart.panels[0].values[1], (1.0 / 9 + 2.0 / 10 + 3.0 / 11) / 3 * 100);
  EXPECT_NE(chart.chart.footnote.find("Not shown: 1981, whose total change is within three "
                                      "standard errors of zero"),
            std::string::npos)
      << chart.chart.footnote;
  // Each panel's axis covers exactly the shares it shows: the nice range of the shown years'
  // estimates and intervals, not 1981's shares of a total near zero (-100% to 300%).
  const std::vector<std::string> panels = svg_structure::groups(render_svg(chart.chart), "panel");
  ASSERT_EQ(panels.size(), 4u);
  for (std::size_t k = 0; k < panels.size(); ++k) {
    const ChartPanel& p = chart.chart.panels[k];
    // Starting from the infinities lets the first shown year set both bounds. The loop begins at
    // index 1 because index 0 is 1981, whose values are NaN.
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t i = 1; i < 3; ++i) {
      lo = std::min({lo, p.values[i], p.low[i]});
      hi = std::max({hi, p.values[i], p.high[i]});
    }
    const std::vector<double> ticks = nice_ticks(lo, hi, 5);
    // Labels are rounded according to the tick step, so the expected text has to be made with the
    // same step as the axis. This needs at least two ticks, which holds here because each panel's
    // range has some width.
    const double step = ticks[1] - ticks[0];
    EXPECT_EQ(svg_structure::attribute(panels[k], "data-y-min"), tick_label(ticks.front(), step))
        << p.label;
    EXPECT_EQ(svg_structure::attribute(panels[k], "data-y-max"), tick_label(ticks.back(), step))
        << p.label;
  }
}

TEST(ReportCharts, ASharesChartWithNothingToShowIsNotWritten) {
  // Only 1981, whose total's interval includes zero; and a report without bootstrap, which has
  // no interval to tell a total from zero.
  std::vector<YearReport> report = three_years();
  // Keeps 1981 alone, the year whose share may not be shown.
  report.resize(1);
  const std::vector<YearLevels> point{{1990, {12, 11, 10, 9, 8}}};
  // The two reports fail for different reasons, one for a total too near zero and the other for
  // having no standard error at all, yet both must give the same message.
  for (const std::vector<YearReport>& r : {report, build_report(point, {}, {})}) {
    const ReportChart chart = shares_chart(r, RunDescription{});
    EXPECT_NE(chart.not_written.find(
                  "three standard errors from zero, and a share is shown only where it is"),
              std::string::npos)
        << chart.not_written;
    const ChartFiles files = chart_files(r, RunDescription{}, ChartSettings{"u", {}, ""});
    for (const ChartFile& f : files.files) EXPECT_EQ(f.name.find("shares"), std::string::npos);
    // A prefix test: rfind with position 0 can match only at the start of the string. The reason
    // must be the first message, not merely one of them.
    EXPECT_EQ(files.messages.front().rfind("shares chart not written: ", 0), 0u);
    // A shares chart left by an earlier run would no longer match this report, so its name has to
    // be listed as stale even though nothing is written in its place.
    EXPECT_NE(std::find(files.stale.begin(), files.stale.end(), "shares.svg"), files.stale.end());
    // Nor is a shares table: the LaTeX has none, the Markdown says why in its place.
    EXPECT_FALSE(any_share_shown(r));
    EXPECT_EQ(report_latex(r, RunDescription{}).find("-shares-"), std::string::npos);
    EXPECT_NE(report_markdown(r, RunDescription{})
                  .find("## Shares of the total change\n\nNot shown: no year's total change is at "
                        "least three standard errors from zero"),
              std::string::npos);
  }
  // The counterpart of the checks above: with years whose shares can be shown the label does
  // appear, so its absence there means something.
  EXPECT_NE(report_latex(three_years(), RunDescription{}).find("-shares-"), std::string::npos);
}

TEST(ReportCharts, TheDistributionFigureCountsEveryReplicationAndMarksTheEstimate) {
  const std::vector<YearReport> report = three_years();
  const DistributionFigure figure = distribution_figure(report, men_1980(), "u", 1983);
  EXPECT_EQ(figure.name, "distribution-1983");
  const std::string svg = render_histogram_svg(figure.chart);
  const std::vector<std::string> panels = svg_structure::groups(svg, "histogram");
  ASSERT_EQ(panels.size(), 5u);
  for (const std::string& panel : panels) {
    // The bins' counts must add up to the three draws. A draw lost at a bin's edge, or counted in
    // two bins, would change the sum.
    std::size_t total = 0;
    for (const std::string& bin : svg_structure::elements(panel, "class=\"bin\"")) {
      total += std::stoul(svg_structure::attribute(bin, "data-count"));
    }
    EXPECT_EQ(total, 3u) << panel.substr(0, 80);
    EXPECT_EQ(svg_structure::count(panel, "class=\"estimate\""), 1u);
    EXPECT_EQ(svg_structure::count(panel, "class=\"interval\""), 1u);
    EXPECT_EQ(svg_structure::count(panel, "class=\"replication-mean\""), 1u);
  }
  // The range 1 to 10 in three bins gives a width of 3: 1, 2, 2 and 3 fall in the first, none in
  // the second, and 10 in the last. The largest value sits on the upper edge and must still be
  // counted.
  EXPECT_EQ(histogram_counts({1, 2, 2, 3, 10}, 3), (std::vector<std::size_t>{4, 0, 1}));
  // Equal values leave no range to divide, so the five bins asked for become one that holds
  // everything.
  EXPECT_EQ(histogram_counts({4, 4}, 5), (std::vector<std::size_t>{2}));
  EXPECT_EQ(histogram_bins(20), 5u);
  EXPECT_EQ(histogram_bins(1000), 30u);
  // A year the report lacks, and the base year, have no distribution to draw.
  EXPECT_THROW(distribution_figure(report, men_1980(), "u", 1999), UsageError);
  // 1980 is given draws of its own here, so the refusal rests on its being the base year and not
  // on an absence of draws.
  const std::vector<YearReport> with_base =
      build_report({}, {year_draws(1980, "1980\t9\t9\t9\t9\t10\n1980\t11\t11\t11\t11\t10\n", 2)},
                   ReportOptions{1980, {}, {}});
  EXPECT_THROW(distribution_figure(with_base, men_1980(), "u", 1980), UsageError);
}

// The figure is bounded by the text block's width and 0.6 of its height, and its caption is the
// short one: the warnings, what is shown, the unit, the intervals and one sentence on flags.
TEST(ReportCharts, TheLatexFigureIsBoundedAndCarriesTheShortCaption) {
  // The parts are given out of LaTeX's reach on purpose: a Unicode minus, an en dash, an ampersand
  // and percent signs. The caption must turn them into $-$, --, \& and \%, since a bare % would
  // comment out the rest of the line and a bare & would be an error outside a table.
  FigureCaption caption;
  caption.cautions = {"Warning: unfinished"};
  caption.shown = "Levels: Men, 1981\u20131983";
  caption.unit = "Units: A \u2212 b & 5%";
  caption.intervals = "Bars: 95% intervals";
  caption.flagged = true;
  const std::string tex =
      figure_latex("levels", "Levels: Men, 1981\u20131983", caption, men_1980());
  EXPECT_NE(tex.find("\\includegraphics[width=\\linewidth,height=0.6\\textheight,keepaspectratio]{"
                     "levels_men.pdf}"),
            std::string::npos)
      << tex;
  // The optional argument in brackets is what a list of figures prints, so it holds the title
  // without the warning. In the full caption the warning comes first, and each part is closed with
  // a full stop.
  EXPECT_NE(
      tex.find("\\caption[Levels: Men, 1981--1983]{Warning: unfinished. Levels: Men, "
               "1981--1983. Units: A $-$ b \\& 5\\%. Bars: 95\\% intervals. Years marked "
               "with a red triangle are flagged; see the run record and the report's notes.}"),
      std::string::npos)
      << tex;
  // The label carries the gender and the base year, so figures of several runs can stand in one
  // document without clashing labels.
  EXPECT_NE(tex.find("\\label{fig:levels-men-1980}"), std::string::npos);
  // Each chart fills in its short caption: the title, the unit and the intervals it draws.
  const ReportChart levels = levels_chart(three_years(), men_1980(), "u");
  EXPECT_EQ(levels.figure.shown, levels.chart.title);
  EXPECT_EQ(levels.figure.unit, units_line(men_1980()));
  EXPECT_EQ(levels.figure.intervals.rfind("Bars: ", 0), 0u) << levels.figure.intervals;
  EXPECT_NE(levels.figure.intervals.find(" bootstrap replications a year"), std::string::npos);
  // three_years() has two years that can be shown, so the first branch applies. The other branch
  // states the rule for a chart that is not written: it has no unit.
  EXPECT_EQ(shares_chart(three_years(), men_1980()).figure.unit,
            shares_chart(three_years(), men_1980()).not_written.empty()
                ? "Units: percent of the total change"
                : "");
}

TEST(ReportCharts, WarningsAndWithheldIntervalsOpenEveryCaptionAndFootnote) {
  // Three replications a year: every interval is withheld; the run is unfinished, and the
  // record's text carries a line break and a control character.
  std::vector<YearReport> report = three_years();
  // Withholding is a separate step after the build. Three replications are below the minimum of
  // 20, so all three years lose their intervals.
  apply_replication_minimums(report, false);
  RunDescription run = men_1980();
  // The line break must not split the warning, and the control character must not reach the SVG:
  // XML 1.0 does not allow it, and a viewer could refuse the whole drawing.
  run.warnings = {"R/run_1.json: the run is not finished\n(status \x07\"running\")"};
  const std::string first = "Warning: R/run_1.json: the run is not finished";
  RunDescription reverse = run;
  reverse.order = ChainOrder::kReverse;
  for (const ReportChart& chart :
       {levels_chart(report, run, "u"), components_chart(report, run, "u"),
        levels_chart(report, reverse, "u"), components_chart(report, reverse, "u")}) {
    ASSERT_GE(chart.caption.size(), 2u);
    EXPECT_EQ(chart.caption[0].rfind(first, 0), 0u) << chart.name;
    // The order is fixed: the run's warning first, then the sentence on withheld intervals.
    EXPECT_EQ(chart.caption[1], withheld_intervals_line(report, run) + ".") << chart.name;
    const std::string svg = render_svg(chart.chart);
    // The closing bracket of a tag before the text shows that the warning starts a text element,
    // not that it merely occurs somewhere inside one.
    EXPECT_NE(svg.find(">" + first), std::string::npos) << chart.name;
    EXPECT_NE(svg.find(">No interval where fewer than 20 replications: 1981, 1982, 1983.<"),
              std::string::npos)
        << chart.name;
    EXPECT_EQ(svg.find('\x07'), std::string::npos) << chart.name;
  }
  const DistributionFigure figure = distribution_figure(report, run, "u", 1983);
  EXPECT_EQ(figure.caption[0].rfind(first, 0), 0u);
  EXPECT_NE(render_histogram_svg(figure.chart).find(">" + first), std::string::npos);
  // Without anything to say, captions and footnotes are as before.
  EXPECT_TRUE(chart_cautions(three_years(), men_1980()).empty());
  EXPECT_EQ(levels_chart(three_years(), men_1980(), "u").chart.footnote, "");
}

TEST(ReportCharts, EveryChartFileCarriesTheGender) {
  RunDescription women = men_1980();
  women.gender = 2;
  // The year in the settings asks for the distribution figure as well; without it no such file
  // would be in the list.
  const ChartFiles files = chart_files(three_years(), women, ChartSettings{"u", 1983, ""});
  std::vector<std::string> names;
  for (const ChartFile& f : files.files) names.push_back(f.name);
  // The comparison includes the order: each drawing is followed directly by its caption.
  EXPECT_EQ(names,
            (std::vector<std::string>{
                "levels_women.svg", "levels_women.caption.txt", "components_women.svg",
                "components_women.caption.txt", "shares_women.svg", "shares_women.caption.txt",
                "distribution-1983_women.svg", "distribution-1983_women.caption.txt"}));
  // chart_files returns no PDF itself, so a PDF found beside the new SVG can only be from an
  // earlier conversion and is listed as stale.
  EXPECT_NE(std::find(files.stale.begin(), files.stale.end(), "levels_women.pdf"),
            files.stale.end());
  const std::string tex = figure_latex("levels", "T", FigureCaption{}, women);
  EXPECT_NE(tex.find("{levels_women.pdf}"), std::string::npos);
  EXPECT_NE(tex.find("\\label{fig:levels-women-1980}"), std::string::npos);
}

// A component has one colour in every chart: the changes, the shares and the distributions.
TEST(ReportCharts, EachComponentHasOneColourInEveryChart) {
  const std::vector<YearReport> report = three_years();
  const ReportChart components = components_chart(report, men_1980(), "u");
  const ReportChart shares = shares_chart(report, men_1980());
  const DistributionFigure figure = distribution_figure(report, men_1980(), "u", 1983);
  ASSERT_EQ(components.chart.panels.size(), 5u);
  ASSERT_EQ(shares.chart.panels.size(), 4u);
  ASSERT_EQ(figure.chart.panels.size(), 5u);
  // The order here is that of the panels. The changes and the distributions put the total first,
  // hence k + 1 below, while the shares have no panel for the total and use k.
  const int changes[] = {kParticipation, kHours, kWageStructure, kComposition};
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const std::string colour = component_colour(changes[k]);
    EXPECT_EQ(components.chart.panels[k + 1].colour, colour);
    EXPECT_EQ(shares.chart.panels[k].colour, colour);
    EXPECT_EQ(figure.chart.panels[k + 1].colour, colour);
    // Comparing each colour with those before it covers every pair, so no two components can share
    // one.
    for (int j = 0; j < k; ++j) EXPECT_NE(component_colour(changes[j]), colour);
  }
  EXPECT_EQ(components.chart.panels[0].colour, component_colour(kTotalChange));
  EXPECT_EQ(figure.chart.panels[0].colour, component_colour(kTotalChange));
}

}  // namespace
