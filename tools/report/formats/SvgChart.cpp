/*
 * Draws yearly estimates as SVG text, in stacked panels that share one year scale while each has
 * its own value scale, taken from its ticks. Values and interval bounds are matched to the years
 * by index. The number of years decides between separate points with error bars and a joined line
 * with bands. The panels are drawn into a buffer first, because they report whether an estimate
 * lies outside its interval; that decides the key, and the key's line count and the wrapped
 * footnote give the canvas height that the document head needs.
 */
#include "report/formats/SvgChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "report/formats/SvgText.h"

namespace {

// Canvas in pixels. Panels are stacked from kFirstPanelTop down, each a heading line over its plot.
constexpr double kWidth = 900;
// The left margin holds the value labels, which end 7 pixels before the plot, and the rotated axis
// title at x = 24.
constexpr double kLeft = 100;
constexpr double kRight = kWidth - 24;
constexpr double kFirstPanelTop = 72;
constexpr double kHeadingHeight = 24;
constexpr double kPlotHeight = 118;
constexpr double kPanelGap = 12;
constexpr std::size_t kLineCharacters = 125;  // at 12-13 pixels, about the canvas' width
constexpr const char* kFlagColour = "#C00000";

// Colour-blind safe palette (Okabe and Ito 2008), then black for a sixth panel.
constexpr std::array<const char*, 6> kColours{"#0072B2", "#D55E00", "#009E73",
                                              "#CC79A7", "#E69F00", "#000000"};

std::string N(double v) { return svg_number(v); }

// An empty low means a panel without intervals. Otherwise low and high are both read at i, so they
// must have an entry for each year.
bool finite_pair(const ChartPanel& p, std::size_t i) {
  return !p.low.empty() && plottable(p.low[i]) && plottable(p.high[i]);
}

// A panel without its own colour takes one by position; the seventh panel starts the palette
// again.
std::string colour_of(const ChartPanel& p, std::size_t k) {
  return p.colour.empty() ? kColours[k % kColours.size()] : p.colour;
}

// Maps years linearly onto the plot's width: with limits 1990 and 2010, the year 2000 lands at
// 488, midway between 100 and 876. The limits must differ, which the padding in render_svg
// ensures.
struct YearScale {
  double x_min, x_max;
  double x(double year) const {
    return kLeft + (year - x_min) / (x_max - x_min) * (kRight - kLeft);
  }
};

// SVG's y grows downwards, so values are subtracted from the bottom: on a scale from 0 to 4 over
// 118 pixels, the value 1 sits 29.5 pixels above it.
struct ValueScale {
  double y_min, y_max, top, bottom;
  double y(double v) const { return bottom - (v - y_min) / (y_max - y_min) * (bottom - top); }
};

// Maximal runs of consecutive indices for which `defined` holds.
template <typename Pred>
std::vector<std::pair<std::size_t, std::size_t>> runs(std::size_t n, Pred defined) {
  // Both ends of a pair are inclusive. Defined, defined, undefined, defined gives (0, 1) and (3,
  // 3).
  std::vector<std::pair<std::size_t, std::size_t>> out;
  std::size_t i = 0;
  while (i < n) {
    if (!defined(i)) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j + 1 < n && defined(j + 1)) ++j;
    out.emplace_back(i, j);
    i = j + 1;
  }
  return out;
}

// Takes pixel positions, not values; cap is half the width of the end strokes.
std::string error_bar(double x, double y_low, double y_high, const std::string& colour,
                      double cap) {
  return "<g class=\"error-bar\" stroke=\"" + colour + "\" stroke-width=\"1.6\"><line x1=\"" +
         N(x) + "\" y1=\"" + N(y_low) + "\" x2=\"" + N(x) + "\" y2=\"" + N(y_high) +
         "\"/><line x1=\"" + N(x - cap) + "\" y1=\"" + N(y_low) + "\" x2=\"" + N(x + cap) +
         "\" y2=\"" + N(y_low) + "\"/><line x1=\"" + N(x - cap) + "\" y1=\"" + N(y_high) +
         "\" x2=\"" + N(x + cap) + "\" y2=\"" + N(y_high) + "\"/></g>\n";
}

// The estimate's marker: filled, or hollow (white inside) when it lies outside its interval.
std::string estimate_marker(double x, double y, double r, const std::string& colour, bool outside) {
  // The white fill hides the line and band beneath, which is why markers must be drawn after them.
  // The slightly larger radius keeps the hollow marker visible.
  if (outside) {
    return "<circle class=\"estimate outside\" cx=\"" + N(x) + "\" cy=\"" + N(y) + "\" r=\"" +
           N(r + 0.6) + "\" fill=\"#ffffff\" stroke=\"" + colour + "\" stroke-width=\"1.8\"/>\n";
  }
  return "<circle class=\"estimate\" cx=\"" + N(x) + "\" cy=\"" + N(y) + "\" r=\"" + N(r) +
         "\" fill=\"" + colour + "\"/>\n";
}

std::string flag_marker(double x, double y) {
  return "<polygon class=\"flag\" points=\"" + N(x) + "," + N(y - 6) + " " + N(x + 6) + "," +
         N(y + 5) + " " + N(x - 6) + "," + N(y + 5) + "\" fill=\"" + kFlagColour +
         "\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
}

std::string hline(double x1, double x2, double y, const std::string& style) {
  return "<line x1=\"" + N(x1) + "\" y1=\"" + N(y) + "\" x2=\"" + N(x2) + "\" y2=\"" + N(y) +
         "\" " + style + "/>\n";
}

std::string vline(double x, double y1, double y2, const std::string& style) {
  return "<line x1=\"" + N(x) + "\" y1=\"" + N(y1) + "\" x2=\"" + N(x) + "\" y2=\"" + N(y2) +
         "\" " + style + "/>\n";
}

// The band of a run of years with intervals, as a translucent polygon with thin edges.
std::string band(const Chart& chart, const ChartPanel& p, std::size_t first, std::size_t last,
                 const YearScale& xs, const ValueScale& ys, const std::string& colour) {
  std::string upper;
  std::string lower;
  for (std::size_t i = first; i <= last; ++i) {
    upper += N(xs.x(chart.years[i])) + "," + N(ys.y(p.high[i])) + " ";
    lower += N(xs.x(chart.years[i])) + "," + N(ys.y(p.low[i])) + " ";
  }
  std::string points = upper;
  // Goes back along the lower edge so that the outline closes without crossing itself. Testing
  // before decrementing lets the unsigned index reach first even when that is 0.
  for (std::size_t i = last + 1; i-- > first;) {
    points += N(xs.x(chart.years[i])) + "," + N(ys.y(p.low[i])) + " ";
  }
  // Removes the trailing space; a run holds at least one year, so the strings are not empty.
  points.pop_back();
  upper.pop_back();
  lower.pop_back();
  std::string svg = "<polygon class=\"band\" points=\"" + points + "\" fill=\"" + colour +
                    "\" fill-opacity=\"0.20\" stroke=\"none\"/>\n";
  // The edges are drawn apart from the fill so that the band's left and right ends get no vertical
  // stroke.
  for (const std::string* edge : {&upper, &lower}) {
    svg += "<polyline points=\"" + *edge + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"0.8\" stroke-opacity=\"0.6\"/>\n";
  }
  return svg;
}

// Draws one panel from back to front; later elements cover earlier ones, so the order of the steps
// matters. any_outside is shared by the panels: it is set here but not reset.
std::string panel_svg(const Chart& chart, std::size_t k, const YearScale& xs, double top,
                      const std::vector<int>& year_ticks, bool& any_outside) {
  const ChartPanel& p = chart.panels[k];
  const std::string colour = colour_of(p, k);
  const std::size_t n = chart.years.size();
  const std::vector<double> ticks = panel_ticks(p);
  // The ticks are evenly spaced, so the first gap stands for the rest and sets the decimals of the
  // labels.
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  const ValueScale ys{ticks.front(), ticks.back(), top + kHeadingHeight,
                      top + kHeadingHeight + kPlotHeight};
  std::string svg = "<g class=\"panel\" data-series=\"" + svg_escape(p.label) + "\" data-y-min=\"" +
                    tick_label(ticks.front(), step) + "\" data-y-max=\"" +
                    tick_label(ticks.back(), step) + "\">\n";
  svg += svg_text(kLeft, top + 15, p.label, 14, "start",
                  " font-weight=\"bold\" fill=\"" + colour + "\"");
  if (!p.note.empty()) {
    svg += svg_text(kRight, top + 15, p.note, 12, "end", " fill=\"#555\"");
  }

  // Grid: value ticks and the shared year ticks; the zero line; the frame.
  svg += "<g stroke=\"#e6e6e6\" stroke-width=\"1\">\n";
  for (double t : ticks) svg += hline(kLeft, kRight, ys.y(t), "");
  for (int y : year_ticks) svg += vline(xs.x(y), ys.top, ys.bottom, "");
  svg += "</g>\n<g fill=\"#333\">\n";
  for (double t : ticks) svg += svg_text(kLeft - 7, ys.y(t) + 4.5, tick_label(t, step), 12, "end");
  svg += "</g>\n";
  // With include_zero the tick range already contains zero, so the line falls inside the plot.
  // Otherwise zero must lie strictly between the end ticks.
  if (p.include_zero || (ticks.front() < 0 && ticks.back() > 0)) {
    svg += hline(kLeft, kRight, ys.y(0), "stroke=\"#888\" stroke-width=\"1.1\"");
  }
  // The flags may be fewer than the years; a year beyond their end counts as not flagged.
  for (std::size_t i = 0; i < n && i < chart.flagged.size(); ++i) {
    if (!chart.flagged[i]) continue;
    const double x = xs.x(chart.years[i]);
    svg += vline(x, ys.top, ys.bottom,
                 std::string("stroke=\"") + kFlagColour +
                     "\" stroke-width=\"1\" stroke-opacity=\"0.6\" stroke-dasharray=\"2 3\"");
    svg += flag_marker(x, ys.bottom + 1);
  }
  svg += "<rect x=\"" + N(kLeft) + "\" y=\"" + N(ys.top) + "\" width=\"" + N(kRight - kLeft) +
         "\" height=\"" + N(kPlotHeight) + "\" fill=\"none\" stroke=\"#444\"/>\n";
  for (int y : year_ticks) svg += vline(xs.x(y), ys.bottom, ys.bottom + 4, "stroke=\"#444\"");

  // Intervals first, then the line, then the estimates over both.
  const bool points = draws_points(n);
  const auto with_interval = [&](std::size_t i) { return finite_pair(p, i); };
  for (const auto& [first, last] : runs(n, with_interval)) {
    // A band over a single year would have no width, so a lone interval becomes an error bar, with
    // narrower caps in a joined chart.
    if (points || first == last) {
      for (std::size_t i = first; i <= last; ++i) {
        svg += error_bar(xs.x(chart.years[i]), ys.y(p.low[i]), ys.y(p.high[i]), colour,
                         points ? 6.0 : 3.0);
      }
    } else {
      svg += band(chart, p, first, last, xs, ys, colour);
    }
  }
  // Reads values at each year's index, so a panel needs as many values as the chart has years.
  const auto defined = [&](std::size_t i) { return plottable(p.values[i]); };
  if (!points) {
    for (const auto& [first, last] : runs(n, defined)) {
      // The line is not carried across undefined years, and a year alone between gaps shows just
      // its marker.
      if (first == last) continue;
      std::string line;
      for (std::size_t i = first; i <= last; ++i) {
        line += N(xs.x(chart.years[i])) + "," + N(ys.y(p.values[i])) + " ";
      }
      line.pop_back();
      svg += "<polyline class=\"line\" points=\"" + line + "\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"1.8\" stroke-linejoin=\"round\"/>\n";
    }
  }
  // Markers shrink as the years get denser, so that neighbours overlap less.
  const double r = points ? 4.2 : (n > 30 ? 2.3 : 3.0);
  for (std::size_t i = 0; i < n; ++i) {
    if (!defined(i)) continue;
    const bool outside = finite_pair(p, i) && outside_interval(p.values[i], p.low[i], p.high[i]);
    any_outside = any_outside || outside;
    svg += estimate_marker(xs.x(chart.years[i]), ys.y(p.values[i]), r, colour, outside);
  }
  svg += "</g>\n";
  return svg;
}

// Rounds raw up to 1, 2, 2.5, 5 or 10 times a power of ten: 23 gives 25, and 0.95 gives 1. The
// small tolerance keeps a raw step that is a hair above a round one through rounding error from
// jumping to the next. raw must be positive and finite for the logarithm.
double magnitude_step(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  }
  return 10.0 * power;
}

// Width in pixels of a text at 12 pixels, on the safe side (DejaVu Sans averages 0.6 em).
double text_width(const std::string& text) { return 7.3 * static_cast<double>(utf8_length(text)); }

// The key of the marks under the year axis: one line, or more when it would not fit the width.
struct Key {
  std::string svg;
  // render_svg moves the footnote down by 20 pixels for each of these lines.
  int lines = 1;
};

// Places the items from left to right, y0 being the middle of the first line. The samples use the
// chart's own marker functions in grey, since the panels differ in colour.
Key key_lines(const Chart& chart, double y0, bool any_band, bool any_outside, bool any_flag) {
  const bool points = draws_points(chart.years.size());
  // Each item: its sample's width and drawing at (x, y), and its text.
  struct Item {
    double sample;
    std::string text;
    // Selects the drawing in the switch below: 0 the estimate, 1 the interval, 2 the hollow
    // marker, 3 the flag.
    int kind;
  };
  std::vector<Item> items{
      {14, points ? "Point estimate" : "Point estimate (joined over the years)", 0}};
  if (any_band) items.push_back({points ? 14.0 : 28.0, chart.band_label, 1});
  if (any_outside) items.push_back({14, "Estimate outside its interval (see the panel's note)", 2});
  if (any_flag) items.push_back({16, chart.flag_label, 3});
  Key key;
  key.svg = "<g class=\"key\">\n";
  double x = kLeft;
  double y = y0;
  for (const Item& item : items) {
    const double width = item.sample + 6 + text_width(item.text);
    // With a sample of 14 and a text of 50 characters an item is 14 + 6 + 365 = 385 wide; a second
    // such item would start at 509, end at 894 and pass 876, so it wraps. An item at the left edge
    // stays there however wide it is, which avoids an empty line.
    if (x > kLeft && x + width > kRight) {
      x = kLeft;
      y += 20;
      ++key.lines;
    }
    switch (item.kind) {
      case 0:
        key.svg += estimate_marker(x + 5, y, 4, "#444", false);
        break;
      case 1:
        key.svg += points
                       ? error_bar(x + 5, y + 7, y - 7, "#444", 5)
                       : "<rect x=\"" + N(x) + "\" y=\"" + N(y - 7) +
                             "\" width=\"24\" height=\"14\" fill=\"#444\" fill-opacity=\"0.2\"/>\n";
        break;
      case 2:
        key.svg += estimate_marker(x + 5, y, 4, "#444", true);
        break;
      default:
        key.svg += flag_marker(x + 6, y);
    }
    key.svg += svg_text(x + item.sample + 6, y + 4, item.text, 12, "start", " fill=\"#333\"");
    x += width + 24;
  }
  key.svg += "</g>\n";
  return key;
}

}  // namespace

// Returns evenly spaced ticks that enclose both ends. The target is a guide, not a limit: 0.3 to
// 4.1 with target 5 gives step 1 and the six ticks 0 to 5. Equal ends are first widened by a
// tenth, or by 1 at zero, so that the scale has a height.
std::vector<double> nice_ticks(double lo, double hi, int target) {
  if (!(hi > lo)) {
    const double pad = lo != 0.0 ? std::fabs(lo) * 0.1 : 1.0;
    lo -= pad;
    hi += pad;
  }
  const double step = magnitude_step((hi - lo) / std::max(1, target - 1));
  // The tolerances keep an end that is a multiple of the step, but for rounding error, from
  // gaining an extra tick.
  const double first = std::floor(lo / step + 1e-9);
  const double last = std::ceil(hi / step - 1e-9);
  std::vector<double> ticks;
  // Multiplying a whole index avoids the error that repeatedly adding the step would build up.
  for (double k = first; k <= last; k += 1.0) ticks.push_back(k * step);
  return ticks;
}

// Tries 1, 2, 5, 10, 20, 25, 50, 100 and so on, and returns the first step with at most max_ticks
// multiples in the range. For 1960 to 2020 and 12 ticks, step 5 gives 13 and fails, step 10 gives
// 7. max_ticks must be at least 1, since a range containing year 0 has a tick at whatever step.
int year_tick_step(int first, int last, int max_ticks) {
  const auto tick_count = [&](int step) {
    int count = 0;
    for (int y = first; y <= last; ++y) count += y % step == 0 ? 1 : 0;
    return count;
  };
  for (int power = 1;; power *= 10) {
    for (int m : {1, 2, 5}) {
      if (tick_count(m * power) <= max_ticks) return m * power;
      // 2.5 times the power is tried between 2 and 5 times, from 25 on, because 2.5 is not a whole
      // year.
      if (m == 2 && power >= 10 && tick_count(25 * power / 10) <= max_ticks) return 25 * power / 10;
    }
  }
}

// The decimals come from the step, not the value, so that the labels of an axis agree: with step
// 0.25, one half reads "0.50".
std::string tick_label(double value, double step) {
  char buffer[48];
  const double size = std::max(std::fabs(value), step);
  if (size >= 1e7 || step < 1e-5) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
  }
  int decimals = 0;
  // Adds decimals until the scaled step is whole: 0.25, then 2.5, then 25 gives two.
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  if (std::fabs(value) < step * 1e-9) value = 0.0;  // no "-0"
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// Fills lines greedily, counting characters rather than bytes: "one two three" at width 7 gives
// "one two" and "three". A word longer than the width is not split and exceeds it.
std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && utf8_length(line) + 1 + utf8_length(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  // Empty text still gives one empty line, which keeps blank lines between paragraphs in
  // wrap_paragraphs.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

std::vector<std::string> wrap_paragraphs(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  // Empty text gives no lines here, so a chart without a footnote reserves no height for one.
  if (text.empty()) return lines;
  std::size_t at = 0;
  while (true) {
    const std::size_t end = text.find('\n', at);
    // After the last newline end is npos, and substr cuts the oversized length to the rest of the
    // text.
    for (std::string& line : wrap_words(text.substr(at, end - at), width)) {
      lines.push_back(std::move(line));
    }
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

std::vector<double> panel_ticks(const ChartPanel& panel) {
  double lo = INFINITY;
  double hi = -INFINITY;
  for (std::size_t i = 0; i < panel.values.size(); ++i) {
    if (plottable(panel.values[i])) {
      lo = std::min(lo, panel.values[i]);
      hi = std::max(hi, panel.values[i]);
    }
    // An interval widens the range even where its estimate cannot be plotted, because it is drawn
    // all the same.
    if (finite_pair(panel, i)) {
      lo = std::min({lo, panel.low[i], panel.high[i]});
      hi = std::max({hi, panel.low[i], panel.high[i]});
    }
  }
  // Holds when nothing was plottable and the infinities are untouched; the panel then gets a scale
  // from 0 to 1.
  if (!(lo <= hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  if (panel.include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  return nice_ticks(lo, hi, 5);
}

// Expects the years in ascending order, as the first and last set the axis. Without years the axis
// runs from 0 to 1.
std::string render_svg(const Chart& chart) {
  const std::size_t n = chart.years.size();
  const int first_year = n > 0 ? chart.years.front() : 0;
  const int last_year = n > 0 ? chart.years.back() : 1;
  const double span = last_year - first_year;
  // The minimum padding keeps a single year from collapsing the scale to zero width. A joined
  // chart from 1990 to 2010 gets max(0.6, 0.5), so it runs from 1989.4 to 2010.6.
  const double pad = draws_points(n) ? std::max(0.5, span * 0.08) : std::max(0.6, span * 0.025);
  const YearScale xs{first_year - pad, last_year + pad};
  const int year_step = year_tick_step(first_year, last_year, 12);
  std::vector<int> year_ticks;
  // Rounds the first year up to a multiple of the step: 1987 with step 5 gives 1991 / 5 = 398,
  // hence 1990.
  for (int y = (first_year + year_step - 1) / year_step * year_step; y <= last_year;
       y += year_step) {
    year_ticks.push_back(y);
  }
  const double panel_step = kHeadingHeight + kPlotHeight + kPanelGap;
  // The gap after the last panel is taken off: two panels end at 72 + 2 * 154 - 12 = 368.
  const double panels_bottom =
      kFirstPanelTop + panel_step * static_cast<double>(chart.panels.size()) - kPanelGap;
  const std::vector<std::string> footnote = wrap_paragraphs(chart.footnote, kLineCharacters);
  // Leaves room for the year labels at 19 and the axis title at 40 pixels below the panels.
  const double key_y = panels_bottom + 62;

  std::string body;
  bool any_outside = false;
  bool any_band = false;
  bool any_flag = false;
  for (bool f : chart.flagged) any_flag = any_flag || f;
  for (std::size_t k = 0; k < chart.panels.size(); ++k) {
    for (std::size_t i = 0; i < n; ++i) any_band = any_band || finite_pair(chart.panels[k], i);
    body += panel_svg(chart, k, xs, kFirstPanelTop + panel_step * static_cast<double>(k),
                      year_ticks, any_outside);
  }

  // Must follow the loop, which settles any_band and any_outside.
  const Key key = key_lines(chart, key_y, any_band, any_outside, any_flag);
  const double footnote_y = key_y + 20 * static_cast<double>(key.lines) + 4;
  const double height = footnote_y + 17 * static_cast<double>(footnote.size());

  std::string svg = svg_document_head(kWidth, height, kLeft, kRight, chart.title, chart.subtitle);
  svg += body;

  // The shared year axis under the last panel, and the common value-axis title.
  svg += "<g fill=\"#333\">\n";
  for (int y : year_ticks) {
    svg += svg_text(xs.x(y), panels_bottom + 19, std::to_string(y), 12, "middle");
  }
  svg += "</g>\n";
  svg += svg_text((kLeft + kRight) / 2, panels_bottom + 40, chart.x_title, 14, "middle",
                  " fill=\"#222\"");
  const double y_mid = (kFirstPanelTop + panels_bottom) / 2;
  // Rotated about its own anchor point, so the title stays centred on the panels and reads
  // upwards.
  svg += svg_text(24, y_mid, chart.y_title, 14, "middle",
                  " fill=\"#222\" transform=\"rotate(-90 24 " + N(y_mid) + ")\"");
  svg += key.svg;
  for (std::size_t k = 0; k < footnote.size(); ++k) {
    svg += svg_text(kLeft, footnote_y + 17 * static_cast<double>(k), footnote[k], 12, "start",
                    " fill=\"#555\"");
  }
  svg += "</svg>\n";
  return svg;
}
