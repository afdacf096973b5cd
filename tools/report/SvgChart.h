#pragma once
// A line chart over survey years, written as a self-contained SVG document: titled axes with
// round tick values, horizontal grid lines, one line with markers per series, optional interval
// bands (a shaded area, or an error bar where a band has a single year), and a legend beside the
// plot. Missing values (NaN) break a line. Works from one year to many decades.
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
  std::string subtitle;  // may be empty
  std::string x_title;
  std::string y_title;
  std::vector<int> years;  // ascending
  std::vector<ChartSeries> series;
  bool include_zero = false;  // extend the value axis to 0 and draw the zero line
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

std::string render_svg(const LineChart& chart);
