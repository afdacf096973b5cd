#pragma once
// The report's charts as values that no format has touched: small multiples over survey years
// (Chart: one panel per series, each with its estimates, intervals and note, the years flagged)
// and histograms of one year's replications (HistogramChart: one panel per quantity). The products
// build these and word every title, note and footnote; the SVG format draws them (SvgChart.h,
// HistogramChart.h) and decides only how marks look.
#include <cstddef>
#include <string>
#include <vector>

// From this many years on, estimates are joined by lines over bands; below it they are points
// with error bars.
inline constexpr std::size_t kLinesFromYears = 8;

struct ChartPanel {
  std::string label;           // the panel's heading
  std::vector<double> values;  // one per year; NaN where missing
  std::vector<double> low;     // interval per year, or empty for none
  std::vector<double> high;
  std::string note;           // one short line beside the heading, e.g. why an estimate is outside
  bool include_zero = false;  // extend the value axis to 0 and draw the zero line
  std::string colour;         // CSS colour; empty for the panel's colour of the palette
};

struct Chart {
  std::string title;
  std::string subtitle;  // one line
  std::string x_title;
  std::string y_title;     // the value axes' common title, with the unit
  std::vector<int> years;  // ascending
  std::vector<ChartPanel> panels;
  std::string band_label;     // what the intervals are, e.g. "95% percentile intervals"
  std::vector<bool> flagged;  // per year, or empty: years marked on every panel
  std::string flag_label;
  // Under the key, e.g. which years are left out and why; may be empty. Paragraphs are separated
  // by "\n", each starts a line.
  std::string footnote;
};

// Whether a chart of this many years draws points with error bars rather than lines and bands.
bool draws_points(std::size_t years);

// Whether the estimate lies outside its interval (both ends plottable).
bool outside_interval(double estimate, double low, double high);

// Whether a value can be placed on a chart axis.
bool plottable(double value);

struct HistogramPanel {
  std::string label;
  std::vector<double> draws;  // finite replications
  double estimate;
  double low;  // the interval; NaN for none
  double high;
  std::string colour;  // empty for the palette's
};

struct HistogramChart {
  std::string title;
  std::string subtitle;  // one line
  std::string x_title;   // with the unit
  std::string interval_label;
  std::string mean_label = "Mean of the replications";  // the dashed line's key
  std::vector<HistogramPanel> panels;
  std::string footnote;  // under the key; paragraphs separated by "\n"; may be empty
};

// The number of bins for n replications: the square root rounded up, from 5 to 30.
std::size_t histogram_bins(std::size_t n);
