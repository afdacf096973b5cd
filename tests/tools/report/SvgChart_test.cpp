/*
 * Checks chart drawing at two levels: the helpers for ticks, labels and wrapping are compared with
 * worked values, and whole charts are rendered and their SVG text searched. The rendering tests
 * count marks and look for fragments such as nan or inf, so their titles and labels must not
 * contain those fragments themselves.
 */
#include "SvgChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(SvgChart, ValueTicksAreRoundAndCoverTheRange) {
  struct Case {
    double lo, hi;
    std::vector<double> ticks;
  };
  const Case cases[] = {
      {980, 1305, {950, 1000, 1050, 1100, 1150, 1200, 1250, 1300, 1350}},
      {-23.5, 105.4, {-40, -20, 0, 20, 40, 60, 80, 100, 120}},
      {0, 0.9, {0, 0.2, 0.4, 0.6, 0.8, 1.0}},       // step 0.125 rounds up to 0.2
      {5, 5, {4.4, 4.6, 4.8, 5.0, 5.2, 5.4, 5.6}},  // a flat line gets a range around it
  };
  // For the first case 325 / 8 is about 40.6, which rounds up to a step of 50; the ticks then
  // reach outward to 950 and 1350. The sizes must agree before the loop indexes both lists, and
  // the tolerance allows for multiples of 0.2 that are not exact in binary.
  for (const Case& c : cases) {
    const std::vector<double> ticks = nice_ticks(c.lo, c.hi, 8);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.lo << " " << c.hi;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
}

TEST(SvgChart, YearTicksStayFewFromOneYearToFiftyAndBeyond) {
  EXPECT_EQ(year_tick_step(1990, 1990, 12), 1);
  EXPECT_EQ(year_tick_step(1990, 1999, 12), 1);
  EXPECT_EQ(year_tick_step(1976, 2019, 12), 5);
  EXPECT_EQ(year_tick_step(1970, 2019, 12), 5);
  // A step of 10 puts 12 ticks on 1900 to 2010, just within the limit; with a limit of 8 the step
  // has to grow to 20, which gives 6.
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

TEST(SvgChart, MissingValuesBreakTheLineAndTextIsEscaped) {
  LineChart chart;
  chart.title = "Wages & hours <2000>";
  chart.x_title = "Year";
  chart.y_title = "Level";
  chart.years = {2000, 2001, 2002, 2003};
  chart.series = {{"a", {1, 2, NAN, 3}, {}, {}, false, ""}};
  const std::string svg = render_svg(chart);
  EXPECT_NE(svg.find("Wages &amp; hours &lt;2000&gt;"), std::string::npos);
  EXPECT_EQ(svg.find("<2000>"), std::string::npos);
  // One polyline for 2000-2001; 2003 stands alone as a marker.
  std::size_t polylines = 0;
  for (std::size_t at = svg.find("<polyline"); at != std::string::npos;
       at = svg.find("<polyline", at + 1)) {
    ++polylines;
  }
  EXPECT_EQ(polylines, 1u);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
}

TEST(SvgChart, ValuesThatCannotBePlacedNeverReachACoordinate) {
  LineChart chart;
  chart.title = "t";
  chart.years = {2000, 2001, 2002, 2003};
  // The last year's bounds are finite, but their distance, 2e308, overflows a double to infinity,
  // so testing each value for finiteness is not enough. Series b has ordinary values that can
  // still be placed.
  chart.series = {{"a",
                   {1, INFINITY, -INFINITY, 1e308},
                   {0, 0, NAN, -1e308},
                   {2, INFINITY, 1, 1e308},
                   false,
                   ""},
                  {"b", {NAN, 2, 3, 4}, {}, {}, false, ""}};
  chart.flagged = {false, true, false, true};
  chart.flag_label = "flagged";
  chart.band_label = "95% interval";
  const std::string svg = render_svg(chart);
  EXPECT_EQ(svg.find("nan"), std::string::npos);
  EXPECT_EQ(svg.find("inf"), std::string::npos);
  EXPECT_EQ(svg.find("e+"), std::string::npos) << "a coordinate of 1e308 scale";
  // Two flagged years and the legend's sample: three red triangles.
  std::size_t flags = 0;
  for (std::size_t at = svg.find("#C00000\" stroke=\"#ffffff"); at != std::string::npos;
       at = svg.find("#C00000\" stroke=\"#ffffff", at + 1)) {
    ++flags;
  }
  EXPECT_EQ(flags, 3u);
}

TEST(SvgChart, LongSubtitlesWrapAtWordBoundaries) {
  // Adding ccc to the first line would make 8 characters, over the limit of 6. A single word
  // longer than the limit, as in the next case, stays whole on its own line.
  EXPECT_EQ(wrap_words("a bb ccc dddd", 6), (std::vector<std::string>{"a bb", "ccc", "dddd"}));
  EXPECT_EQ(wrap_words("averyveryverylongword x", 5),
            (std::vector<std::string>{"averyveryverylongword", "x"}));
  EXPECT_EQ(wrap_words("1976–2019 ab", 9), (std::vector<std::string>{"1976–2019", "ab"}));
}

}  // namespace
