#pragma once
// A line chart over survey years, written as a self-contained SVG document: a title and subtitle
// lines, titled axes with round tick values, horizontal grid lines, one line with markers per
// series, optional interval bands, a legend beside the plot and markers for flagged years.
//
// Bands never hide one another or a line: each is a translucent fill with its edges drawn as thin
// dashed lines in the series' colour, all bands go under all lines, and with a single year the
// bands become error bars set side by side. Missing values (NaN) break a line; a value that is
// not finite or too large to place (|v| > 1e300) is never drawn, so no coordinate is ever "nan" or
// "inf". Works from one year to many decades.
#include <string>
#include <vector>

struct ChartSeries {
  std::string label;
  std::vector<double> values;  // one per year; NaN where missing
  std::vector<double> low;     // interval per year, or empty for no band
  std::vector<double> high;
  bool dashed = false;
  std::string colour;  // CSS colour; empty for the next colour of the palette
};

struct LineChart {
  std::string title;
  std::vector<std::string> subtitles;  // lines under the title, wrapped to the canvas' width
  std::string x_title;
  std::string y_title;
  std::vector<int> years;  // ascending
  std::vector<ChartSeries> series;
  bool include_zero = false;  // extend the value axis to 0 and draw the zero line
  std::string band_label;     // legend text for the bands, e.g. "95% percentile interval"
  std::vector<bool> flagged;  // per year, or empty: years marked on the axis
  std::string flag_label;     // legend text for the flag marker
};

// Tick values on the value axis: multiples of a round step (1, 2, 2.5 or 5 times a power of ten)
// giving about `target` ticks; the first is at or below lo, the last at or above hi.
std::vector<double> nice_ticks(double lo, double hi, int target);

// The year tick step: the smallest of 1, 2, 5, 10, 20, 25, 50, 100, ... that leaves at most
// max_ticks ticks over first..last.
int year_tick_step(int first, int last, int max_ticks);

// Tick label of a value on an axis with the given step: fixed notation with as many decimals as
// the step needs ("0.25", "1500", "-2"), exponent notation for very large or small magnitudes.
std::string tick_label(double value, double step);

// The words of `text` in lines of at most `width` characters (a longer word gets a line alone).
std::vector<std::string> wrap_words(const std::string& text, std::size_t width);

// Whether a value can be placed on a chart axis.
bool plottable(double value);

std::string render_svg(const LineChart& chart);
