/*
 * Checks the chart drawing at two levels. The helpers that choose ticks, labels and line wraps are
 * called directly, while whole charts are rendered to an SVG string and searched for groups,
 * classes and attributes through svg_structure. Several tests start from the chart that two_panels
 * builds and some change a bound or two, so their expected counts and axis ends depend on its
 * numbers. The class names and data attributes in the SVG are therefore part of what is pinned.
 */
#include "report/formats/SvgChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "SvgStructure.h"

namespace {

TEST(SvgChart, ValueTicksAreRoundAndCoverTheRange) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  };
  // In the first case 325 / 8 is about 40.6 and the step expected is 50, so the ticks start at
  // 950, below 980, and end at 1350, above 1305.
  const Case cases[] = {
      {980, 1305, {950, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350}},
      {-23.5, 105.4, {-40, -20, 0, 20, 40, 60, 80, 100, 120}},
      {0, 0.9, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},       // step 0.125 rounds up to 0.2
      {5, 5, {4.4, 4.6, 4.8, 5.0, 5.2, 5.4, 5.6}},  // a flat line gets a range around it
  };
  for (const Case& c : cases) {
    const std::vector<double> ticks = nice_ticks(c.lo, c.hi, 8);
    // A fatal check, because the loop below indexes c.ticks by the length of the computed ticks.
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " " << c.hi;
    // Steps such as 0.2 have no exact binary form, hence the tolerance.
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
}

TEST(SvgChart, YearTicksStayFewFromOneYearToFiftyAndBeyond) {
  EXPECT_EQ(year_tick_step(1990, 1990, 12), 1);
  EXPECT_EQ(year_tick_step(1990, 1999, 12), 1);
  // 44 years at no more than 12 ticks need a step of at least 3.7, which goes up to 5.
  EXPECT_EQ(year_tick_step(1976, 2019, 12), 5);
  EXPECT_EQ(year_tick_step(1970, 2019, 12), 5);
  // 120 years fill 12 ticks exactly at a step of 10; with room for 8 the step needed is 15, which
  // goes up to 20.
  EXPECT_EQ(year_tick_step(1900, 2019, 12), 10);
  EXPECT_EQ(year_tick_step(1900, 2019, 8), 20);
}

TEST(SvgChart, TickLabelsShowTheDecimalsTheStepNeeds) {
  EXPECT_EQ(tick_label(1250, 50), "1250");
  EXPECT_EQ(tick_label(0.25, 0.25), "0.25");
  // Rounding noise around zero must not leave a minus sign on the label.
  EXPECT_EQ(tick_label(-1e-17, 0.2), "0.0");
  EXPECT_EQ(tick_label(-25, 25), "-25");
  EXPECT_EQ(tick_label(2e8, 5e7), "2e+08");
}

// Two panels over `years` years, the second without intervals where the first has them.
Chart two_panels(std::size_t years) {
  Chart chart;
  chart.title = "t";
  chart.band_label = "95% interval";
  for (std::size_t i = 0; i < years; ++i) {
    chart.years.push_back(2000 + static_cast<int>(i));
  }
  // The panels differ in their sixth field: with true, b's axis has to start at zero although its
  // values lie far above it.
  ChartPanel a{"a", {}, {}, {}, "", false, ""};
  ChartPanel b{"b", {}, {}, {}, "", true, ""};
  // Every interval is the estimate plus and minus 1, and b is a moved up by 10, so the two panels
  // need clearly different axes.
  for (std::size_t i = 0; i < years; ++i) {
    const double v = static_cast<double>(i);
    a.values.push_back(v);
    a.low.push_back(v - 1);
    a.high.push_back(v + 1);
    b.values.push_back(10 + v);
    b.low.push_back(9 + v);
    b.high.push_back(11 + v);
  }
  chart.panels = {a, b};
  return chart;
}

TEST(SvgChart, EverySeriesHasAPanelOfItsOwnWithOnlyItsOwnIntervals) {
  // The counts fall on both sides of kLinesFromYears, so error bars and bands are both checked for
  // their colour.
  for (std::size_t years : {std::size_t{1}, std::size_t{3}, kLinesFromYears, std::size_t{44}}) {
    const std::string svg = render_svg(two_panels(years));
    const std::vector<std::string> panels = svg_structure::groups(svg, "panel");
    ASSERT_EQ(panels.size(), 2u) << years;
    std::set<std::string> seen;
    for (const std::string& panel : panels) {
      seen.insert(svg_structure::attribute(panel, "data-series"));
      EXPECT_EQ(svg_structure::count(panel, "data-series="), 1u);
      // The intervals of a panel are of one colour, and no two panels share one.
      const std::set<std::string> colours = svg_structure::interval_colours(panel);
      EXPECT_EQ(colours.size(), 1u) << years;
      for (const std::string& other : panels) {
        // Both loops refer to elements of the same vector, so comparing addresses skips the panel
        // itself and nothing else.
        if (&other != &panel) {
          EXPECT_NE(svg_structure::interval_colours(other), colours);
        }
      }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b"}));
  }
}

TEST(SvgChart, FewYearsArePointsWithErrorBarsManyAreLinesOverBands) {
  struct Case {
    std::size_t years;
    std::size_t error_bars, bands, lines;  // per panel
  };
  // The cases on either side of kLinesFromYears pin the exact year count at which the drawing
  // changes.
  const Case cases[] = {{1, 1, 0, 0},
                        {2, 2, 0, 0},
                        {kLinesFromYears - 1, kLinesFromYears - 1, 0, 0},
                        {kLinesFromYears, 0, 1, 1},
                        {44, 0, 1, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(draws_points(c.years), c.lines == 0);
    const std::string svg = render_svg(two_panels(c.years));
    for (const std::string& panel : svg_structure::groups(svg, "panel")) {
      EXPECT_EQ(svg_structure::groups(panel, "error-bar").size(), c.error_bars) << c.years;
      EXPECT_EQ(svg_structure::count(panel, "class=\"band\""), c.bands) << c.years;
      EXPECT_EQ(svg_structure::count(panel, "class=\"line\""), c.lines) << c.years;
      // The estimate is always drawn, one marker a year.
      EXPECT_EQ(svg_structure::count(panel, "class=\"estimate"), c.years) << c.years;
    }
  }
  // Over many years an interval whose neighbours have none keeps an error bar.
  Chart gaps = two_panels(10);
  // One missing bound is enough to drop an interval. Without 2003 and 2005, the year 2004 stands
  // alone between two gaps, and a band needs at least two neighbouring years.
  gaps.panels[0].low[3] = gaps.panels[0].low[5] = NAN;
  const std::string panel = svg_structure::groups(render_svg(gaps), "panel")[0];
  EXPECT_EQ(svg_structure::groups(panel, "error-bar").size(), 1u);
  EXPECT_EQ(svg_structure::count(panel, "class=\"band\""), 2u);  // 2000-2002 and 2006-2009
}

TEST(SvgChart, AnEstimateOutsideItsIntervalIsHollowAndKeyed) {
  Chart chart = two_panels(3);
  chart.panels[0].low[1] = 1.5;  // the estimate 1 lies below [1.5, 2]
  chart.panels[0].high[1] = 2;
  const std::string svg = render_svg(chart);
  const std::string panel = svg_structure::groups(svg, "panel")[0];
  EXPECT_EQ(svg_structure::count(panel, "class=\"estimate outside\""), 1u);
  // Here the closing quote matters: it keeps the hollow marker out of the count, leaving the two
  // ordinary ones of the three years.
  EXPECT_EQ(svg_structure::count(panel, "class=\"estimate\""), 2u);
  EXPECT_NE(svg.find("Estimate outside its interval"), std::string::npos);
  // The key explains the hollow marker only in a chart that has one.
  EXPECT_EQ(render_svg(two_panels(3)).find("Estimate outside its interval"), std::string::npos);
  // An interval with a missing bound cannot have an estimate outside it.
  EXPECT_FALSE(outside_interval(1, NAN, 2));
  EXPECT_TRUE(outside_interval(2.5, 1, 2));
}

TEST(SvgChart, EachPanelsAxisCoversItsOwnValues) {
  const std::string svg = render_svg(two_panels(3));
  const std::vector<std::string> panels = svg_structure::groups(svg, "panel");
  // a: values 0..2 with intervals -1..3; b: 9..13, and zero included.
  EXPECT_EQ(svg_structure::attribute(panels[0], "data-y-min"), "-1");
  EXPECT_EQ(svg_structure::attribute(panels[0], "data-y-max"), "3");
  EXPECT_EQ(svg_structure::attribute(panels[1], "data-y-min"), "0");
  // The highest bound of b is 13, and the axis goes on to the round value above it.
  EXPECT_EQ(svg_structure::attribute(panels[1], "data-y-max"), "15");
}

TEST(SvgChart, MissingValuesBreakTheLineAndTextIsEscaped) {
  Chart chart;
  chart.title = "Wages & hours <2000>";
  chart.years = {2000, 2001, 2002, 2003, 2004, 2005, 2006, 2007};
  // The two gaps leave the runs 1-2, 3-4 and 5-6, hence three lines. Empty low and high vectors
  // mean a panel without intervals.
  chart.panels = {{"a", {1, 2, NAN, 3, 4, NAN, 5, 6}, {}, {}, "", false, ""}};
  const std::string svg = render_svg(chart);
  EXPECT_NE(svg.find("Wages &amp; hours &lt;2000&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<2000>"), std::string::npos);
  EXPECT_EQ(svg_structure::count(svg, "class=\"line\""), 3u);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST(SvgChart, ValuesThatCannotBePlacedNeverReachACoordinate) {
  Chart chart;
  chart.title = "t";
  chart.years = {2000, 2001, 2002, 2003};
  // The last year of a is finite but spans -1e308 to 1e308, so the width of its range overflows a
  // double to infinity. A check for finite inputs alone would not catch it.
  chart.panels = {{"a",
                   {1, INFINITY, -INFINITY, 1e308},
                   {0, 0, NAN, -1e308},
                   {2, INFINITY, 1, 1e308},
                   "",
                   false,
                   ""},
                  {"b", {NAN, 2, 3, 4}, {}, {}, "", true, ""}};
  // Both flagged years hold a value in panel a that cannot be placed, yet their flags are still
  // expected there.
  chart.flagged = {false, true, false, true};
  chart.flag_label = "flagged";
  chart.band_label = "95% interval";
  const std::string svg = render_svg(chart);
  // These searches cover the whole SVG, so no title or label of this chart may contain the
  // searched strings.
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(svg.find("e+"), std::string::npos) << "a coordinate of 1e308 scale";
  // Two flagged years on each of two panels and the key's sample.
  EXPECT_EQ(svg_structure::count(svg, "class=\"flag\""), 5u);
}

TEST(SvgChart, LongSubtitlesWrapAtWordBoundaries) {
  // "a bb" takes 4 of the 6 characters and adding " ccc" would make 8, so a new line starts.
  EXPECT_EQ(wrap_words("a bb ccc dddd", 6), (std::vector<std::string>{"a bb", "ccc", "dddd"}));
  // A word longer than the width is kept whole on its own line, not cut.
  EXPECT_EQ(wrap_words("averyveryverylongword x", 5),
            (std::vector<std::string>{"averyveryverylongword", "x"}));
  // The dash takes three bytes in UTF-8, so the range has 9 characters but 11 bytes; it must not
  // be split inside.
  EXPECT_EQ(wrap_words("1976–2019 ab", 9), (std::vector<std::string>{"1976–2019", "ab"}));
}

}  // namespace
