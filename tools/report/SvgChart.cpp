/*
 * Draws a LineChart as one self-contained SVG text. render_svg() first finds the range of the
 * drawable values, rounds it outwards to ticks and fixes a Scale from years and values to pixels;
 * the elements are then appended to one string. Order in that string is the stacking order, as SVG
 * paints later elements over earlier ones: grid, flagged years, frame, interval bands, lines,
 * legend. Values that are not drawable leave gaps instead of stopping the chart. A series' values
 * must cover all years, and so must low and high unless low is empty.
 */
#include "SvgChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "TextEscaping.h"

namespace {

// Canvas in pixels; the plot's top depends on the number of subtitle lines.
constexpr double kWidth = 1000;
constexpr double kLeft = 96;
// With a width of 1000 this gives 725, so the plot is 629 pixels wide, and legend labels have what
// remains to the right of it.
constexpr double kRight = kWidth - 275;  // the legend sits to the right of the plot
constexpr double kPlotHeight = 398;
constexpr double kSubtitleStep = 18;
constexpr std::size_t kSubtitleCharacters = 120;  // at 13 pixels, about the canvas' width
constexpr const char* kFont = "DejaVu Sans, Arial, Helvetica, sans-serif";
constexpr const char* kFlagColour = "#C00000";

// Colour-blind safe palette (Okabe and Ito 2008), then black for a sixth series.
constexpr std::array<const char*, 6> kColours{"#0072B2", "#D55E00", "#009E73",
                                              "#CC79A7", "#E69F00", "#000000"};
constexpr int kMarkerShapes = 5;

// Two decimals keep the file small and are finer than a pixel can show: 96 becomes "96.00".
// snprintf cuts off what does not fit, so the buffer cannot be overrun.
std::string fmt(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

// Characters, not bytes, of a UTF-8 text.
std::size_t utf8_length(const std::string& text) {
  std::size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character and are not counted, so "é", two bytes long,
  // counts as 1. Counting bytes would wrap accented subtitles too early.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// Works in one pass over the input, so the ampersand of an entity just written is not escaped
// again. Chart texts must pass through here, since a bare "<" or "&" would make the SVG invalid
// XML.
std::string escape(const std::string& raw) {
  std::string out;
  for (char c : sanitise_text(raw)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The text is escaped here, but extra goes into the tag as it is: it must be well-formed
// attributes that begin with a space. In SVG, y is the baseline of the text, not its middle.
std::string text_element(double x, double y, const std::string& text, int size, const char* anchor,
                         const std::string& extra = "") {
  return "<text x=\"" + fmt(x) + "\" y=\"" + fmt(y) + "\" font-size=\"" + std::to_string(size) +
         "\" text-anchor=\"" + anchor + "\"" + extra + ">" + escape(text) + "</text>\n";
}

// Marker of series k centred on (x, y): circle, square, triangle, diamond, inverted triangle.
std::string marker(int k, double x, double y, double r, const char* colour) {
  const std::string fill = std::string(" fill=\"") + colour + "\"";
  // Shapes repeat after 5 series and palette colours after 6, so the sixth series is a circle
  // again but in another colour; with palette colours the pair first repeats at the 31st series.
  switch (k % kMarkerShapes) {
    case 0:
      return "<circle cx=\"" + fmt(x) + "\" cy=\"" + fmt(y) + "\" r=\"" + fmt(r) + "\"" + fill +
             "/>\n";
    case 1:
      return "<rect x=\"" + fmt(x - r) + "\" y=\"" + fmt(y - r) + "\" width=\"" + fmt(2 * r) +
             "\" height=\"" + fmt(2 * r) + "\"" + fill + "/>\n";
    case 2:
      // Pixel rows grow downwards, so y - 1.2 * r is the tip at the top. The factors above 1 make
      // up for the smaller area of a triangle or diamond next to a circle of the same r.
      return "<polygon points=\"" + fmt(x) + "," + fmt(y - 1.2 * r) + " " + fmt(x + 1.2 * r) + "," +
             fmt(y + r) + " " + fmt(x - 1.2 * r) + "," + fmt(y + r) + "\"" + fill + "/>\n";
    case 3:
      return "<polygon points=\"" + fmt(x) + "," + fmt(y - 1.3 * r) + " " + fmt(x + 1.3 * r) + "," +
             fmt(y) + " " + fmt(x) + "," + fmt(y + 1.3 * r) + " " + fmt(x - 1.3 * r) + "," +
             fmt(y) + "\"" + fill + "/>\n";
    default:
      return "<polygon points=\"" + fmt(x) + "," + fmt(y + 1.2 * r) + " " + fmt(x + 1.2 * r) + "," +
             fmt(y - r) + " " + fmt(x - 1.2 * r) + "," + fmt(y - r) + "\"" + fill + "/>\n";
  }
}

// The marker of a flagged year: a red triangle pointing up, centred on (x, y).
std::string flag_marker(double x, double y) {
  // The thin white outline sets the triangle off from the dotted line that runs through it.
  return "<polygon points=\"" + fmt(x) + "," + fmt(y - 6) + " " + fmt(x + 6) + "," + fmt(y + 5) +
         " " + fmt(x - 6) + "," + fmt(y + 5) + "\" fill=\"" + kFlagColour +
         "\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
}

// Decides whether year i of a series has an interval to draw. An empty low means the series has
// none at all; otherwise both ends must be drawable, since half an interval cannot be shown.
bool finite_pair(const ChartSeries& s, std::size_t i) {
  return !s.low.empty() && plottable(s.low[i]) && plottable(s.high[i]);
}

// The pointer leads either to a constant or into the series, so it is good as long as the series
// is. The palette starts again with the seventh series.
const char* colour_of(const ChartSeries& s, std::size_t k) {
  return s.colour.empty() ? kColours[k % kColours.size()] : s.colour.c_str();
}

// Linear map from data to pixels. Both ranges must have a width above zero, as they are divisors;
// render_svg() sees to that by padding the years and by taking the outer ticks for the values.
struct Scale {
  double x_min, x_max, y_min, y_max;
  double top, bottom;  // pixel rows of the plot area
  double x(double year) const {
    return kLeft + (year - x_min) / (x_max - x_min) * (kRight - kLeft);
  }
  // Turned round because pixel rows grow downwards: y_min lands on bottom and y_max on top. With
  // values 0 to 10 and rows 70 to 468, the value 5 comes to 468 - 0.5 * 398 = 269.
  double y(double v) const { return bottom - (v - y_min) / (y_max - y_min) * (bottom - top); }
};

// Maximal runs of consecutive indices for which `defined` holds.
template <typename Pred>
std::vector<std::pair<std::size_t, std::size_t>> runs(std::size_t n, Pred defined) {
  // Both ends of a pair are inclusive. For yes, yes, no, yes the result is (0,1) and (3,3); a pair
  // with equal ends is a lone year, which callers draw differently.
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

// Horizontal offset in pixels of series k, so that error bars (intervals of a year whose
// neighbours have none) never cover one another: with a single year the series stand 16 pixels
// apart, markers included; over many years only the bars move, by a few pixels, staying within
// the year's own slot.
double dodge(const LineChart& chart, std::size_t k) {
  // Centres the series around 0: three of them get -1, 0 and 1. With a single year that gives -16,
  // 0 and 16 pixels; with 40 years a slot is 629 / 41 = 15.3 pixels, a quarter of it 3.8, and so
  // the bars move by -3.8, 0 and 3.8.
  const double centred =
      static_cast<double>(k) - (static_cast<double>(chart.series.size()) - 1) / 2;
  if (chart.years.size() == 1) return centred * 16.0;
  const double slot = (kRight - kLeft) / static_cast<double>(chart.years.size() + 1);
  return centred * std::min(6.0, slot / static_cast<double>(chart.series.size() + 1));
}

// With several years the markers must stay on their line, which is drawn without an offset; with a
// single year there is no line, and the marker moves along with its bar.
double marker_dodge(const LineChart& chart, std::size_t k) {
  return chart.years.size() == 1 ? dodge(chart, k) : 0.0;
}

// Draws the intervals of series k: a filled band for years in a row, and an error bar where a year
// stands alone, because an area needs at least two points.
std::string band(const LineChart& chart, std::size_t k, const Scale& sc) {
  const ChartSeries& s = chart.series[k];
  const char* colour = colour_of(s, k);
  std::string svg;
  const auto defined = [&](std::size_t i) { return finite_pair(s, i); };
  for (const auto& [first, last] : runs(chart.years.size(), defined)) {
    if (first == last) {
      // The bar gets the series' offset, the bands below do not: bands are transparent and may
      // overlap, bars on one spot would hide one another.
      const double x = sc.x(chart.years[first]) + dodge(chart, k);
      const double lo = sc.y(s.low[first]);
      const double hi = sc.y(s.high[first]);
      svg += std::string("<g stroke=\"") + colour + "\" stroke-width=\"1.5\" opacity=\"0.7\">" +
             "<line x1=\"" + fmt(x) + "\" y1=\"" + fmt(lo) + "\" x2=\"" + fmt(x) + "\" y2=\"" +
             fmt(hi) + "\"/><line x1=\"" + fmt(x - 5) + "\" y1=\"" + fmt(lo) + "\" x2=\"" +
             fmt(x + 5) + "\" y2=\"" + fmt(lo) + "\"/><line x1=\"" + fmt(x - 5) + "\" y1=\"" +
             fmt(hi) + "\" x2=\"" + fmt(x + 5) + "\" y2=\"" + fmt(hi) + "\"/></g>\n";
      continue;
    }
    std::string upper;
    std::string lower;
    for (std::size_t i = first; i <= last; ++i) {
      upper += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.high[i])) + " ";
      lower += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.low[i])) + " ";
    }
    std::string points = upper;
    // The outline runs along the upper edge from left to right and back along the lower edge; in
    // the same direction twice, the polygon would cross itself. The decrement inside the test lets
    // the unsigned index reach first even when that is 0.
    for (std::size_t i = last + 1; i-- > first;) {
      points += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.low[i])) + " ";
    }
    // Removes the blank after the last point. A run here has two or more years, so none of the
    // three texts is empty.
    points.pop_back();
    upper.pop_back();
    lower.pop_back();
    svg += std::string("<polygon points=\"") + points + "\" fill=\"" + colour +
           "\" fill-opacity=\"0.10\" stroke=\"none\"/>\n";
    // The edges are separate lines because a stroke on the polygon would also close its left and
    // right ends.
    for (const std::string* edge : {&upper, &lower}) {
      svg += std::string("<polyline points=\"") + *edge + "\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-width=\"1\" stroke-opacity=\"0.75\" stroke-dasharray=\"4 3\"/>\n";
    }
  }
  return svg;
}

std::string line(const LineChart& chart, const ChartSeries& s, int k, const Scale& sc) {
  const char* colour = colour_of(s, k);
  const std::size_t n = chart.years.size();
  // Smaller markers from 31 years on, where the larger ones would crowd the line.
  const double r = n > 30 ? 2.6 : 3.6;
  std::string svg;
  const auto defined = [&](std::size_t i) { return plottable(s.values[i]); };
  for (const auto& [first, last] : runs(n, defined)) {
    // One point makes no line; the marker loop below still shows the year. A year without a
    // drawable value breaks the line instead of being bridged.
    if (first == last) continue;
    std::string points;
    for (std::size_t i = first; i <= last; ++i) {
      points += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.values[i])) + " ";
    }
    points.pop_back();
    svg += std::string("<polyline points=\"") + points + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"2\" stroke-linejoin=\"round\"" +
           (s.dashed ? " stroke-dasharray=\"7 4\"" : "") + "/>\n";
  }
  // Markers come after the line so that they lie on top of it.
  for (std::size_t i = 0; i < n; ++i) {
    if (defined(i)) {
      svg += marker(k, sc.x(chart.years[i]) + marker_dodge(chart, k), sc.y(s.values[i]), r, colour);
    }
  }
  return svg;
}

// Rounds a positive step up to 1, 2, 2.5 or 5 times a power of ten: 37 has the power 10 and gives
// 50, while 7 exceeds 5 and gives 10. Zero or less has no logarithm to start from and must not be
// passed.
double magnitude_step(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    // The tiny allowance keeps a raw step that lies above a round one by rounding error alone,
    // such as 2.0000000000000004, from jumping to the next size.
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  }
  return 10.0 * power;
}

}  // namespace

std::vector<double> nice_ticks(double lo, double hi, int target) {
  // A range without width would give a step of zero, so it is widened: 5 to 5 becomes 4.5 to 5.5,
  // and 0 to 0 becomes -1 to 1.
  if (!(hi > lo)) {
    const double pad = lo != 0.0 ? std::fabs(lo) * 0.1 : 1.0;
    lo -= pad;
    hi += pad;
  }
  const double step = magnitude_step((hi - lo) / std::max(1, target - 1));
  // Goes outwards to whole multiples of the step, so the ticks enclose the range. The allowance
  // absorbs rounding: 0.3 / 0.1 is just below 3 in floating point and would otherwise start a tick
  // too low.
  const double first = std::floor(lo / step + 1e-9);
  const double last = std::ceil(hi / step - 1e-9);
  std::vector<double> ticks;
  // Each tick is computed as a multiple, not by adding the step repeatedly, so errors do not build
  // up along the axis.
  for (double k = first; k <= last; k += 1.0) ticks.push_back(k * step);
  return ticks;
}

// Finds the smallest step of the series 1, 2, 5, 10, 20, 25, 50, 100 and so on that leaves at most
// max_ticks multiples within the years. For 1968 to 2019 and 12 ticks, 1 gives 52, 2 gives 26 and
// 5 gives 10, so the result is 5. max_ticks must be at least 1, or the search might not end.
int year_tick_step(int first, int last, int max_ticks) {
  const auto tick_count = [&](int step) {
    int count = 0;
    for (int y = first; y <= last; ++y) count += y % step == 0 ? 1 : 0;
    return count;
  };
  for (int power = 1;; power *= 10) {
    for (int m : {1, 2, 5}) {
      if (tick_count(m * power) <= max_ticks) return m * power;
      // Steps such as 25 and 250 are tried between 20 and 50; at power 1 the step would be 2.5,
      // which is no whole year.
      if (m == 2 && power >= 10 && tick_count(25 * power / 10) <= max_ticks) return 25 * power / 10;
    }
  }
}

std::string tick_label(double value, double step) {
  char buffer[48];
  const double size = std::max(std::fabs(value), step);
  // Very large values and very small steps switch to three significant digits, as fixed notation
  // would become too long or show zeros alone.
  if (size >= 1e7 || step < 1e-5) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
  }
  int decimals = 0;
  // Looks for the fewest decimals that show the step exactly: 0.25 needs 2, since 25 is the first
  // whole number reached. All labels of an axis share the step and so mostly the same decimals.
  // The tolerance is there because the step comes from subtracting two ticks.
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  if (std::fabs(value) < step * 1e-9) value = 0.0;  // no "-0"
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::vector<std::string> wrap_words(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The blank between the words is counted, and a line of exactly width characters is allowed:
    // with width 8, "red blue sky" becomes "red blue" and "sky". A word longer than width gets a
    // line of its own and is not cut.
    if (!line.empty() && utf8_length(line) + 1 + utf8_length(word) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  // An empty text still returns one empty line, so callers can count on at least one.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}

// The limit lies well below the largest double, so the difference of two accepted values stays
// finite and the scale can be computed from it.
bool plottable(double value) { return std::isfinite(value) && std::fabs(value) <= 1e300; }

std::string render_svg(const LineChart& chart) {
  const std::size_t n = chart.years.size();
  // Start values that any drawable value replaces. If none does, lo stays above hi, which the test
  // after the loop recognises.
  double lo = INFINITY;
  double hi = -INFINITY;
  bool any_band = false;
  for (const ChartSeries& s : chart.series) {
    for (std::size_t i = 0; i < n; ++i) {
      if (plottable(s.values[i])) {
        lo = std::min(lo, s.values[i]);
        hi = std::max(hi, s.values[i]);
      }
      if (finite_pair(s, i)) {
        any_band = true;
        lo = std::min({lo, s.low[i], s.high[i]});
        hi = std::max({hi, s.low[i], s.high[i]});
      }
    }
  }
  // Nothing to draw: an axis from 0 to 1 still gives a valid, empty chart.
  if (!(lo <= hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  // Widening the range makes sure that the zero line drawn further down falls inside the plot.
  if (chart.include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  const std::vector<double> ticks = nice_ticks(lo, hi, 8);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  // The years are expected in ascending order, since the ends of the axis are taken from the first
  // and last. Without any years the axis runs from 0 to 1.
  const int first_year = n > 0 ? chart.years.front() : 0;
  const int last_year = n > 0 ? chart.years.back() : 1;
  // Room at both sides, at least 0.6 of a year: a single year 2001 gives an axis from 2000.4 to
  // 2001.6, where no room would mean a division by zero in Scale.
  const double pad = std::max(0.6, (last_year - first_year) * 0.03);
  std::vector<std::string> subtitles;
  for (const std::string& line : chart.subtitles) {
    for (std::string& part : wrap_words(line, kSubtitleCharacters)) subtitles.push_back(part);
  }
  // One subtitle line is already part of the 70 pixels, and each further one pushes the plot down
  // by 18: three lines give 106. Taking the maximum before subtracting keeps the unsigned count
  // from wrapping when there are none.
  const double top =
      70 + kSubtitleStep * static_cast<double>(std::max<std::size_t>(subtitles.size(), 1) - 1);
  const double bottom = top + kPlotHeight;
  const double height = bottom + 72;
  // The value axis ends at the outer ticks, not at the data, so the grid reaches the frame and no
  // value lies beyond it.
  const Scale sc{first_year - pad, last_year + pad, ticks.front(), ticks.back(), top, bottom};

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(kWidth) + "\" height=\"" +
         fmt(height) + "\" viewBox=\"0 0 " + fmt(kWidth) + " " + fmt(height) + "\" font-family=\"" +
         kFont + "\">\n";
  svg += "<title>" + escape(chart.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += text_element(kLeft, 30, chart.title, 19, "start", " font-weight=\"bold\" fill=\"#222\"");
  for (std::size_t k = 0; k < subtitles.size(); ++k) {
    svg += text_element(kLeft, 52 + kSubtitleStep * static_cast<double>(k), subtitles[k], 13,
                        "start", " fill=\"#555\"");
  }

  // Grid, value ticks and the zero line.
  svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (double t : ticks) {
    svg += "<line x1=\"" + fmt(kLeft) + "\" y1=\"" + fmt(sc.y(t)) + "\" x2=\"" + fmt(kRight) +
           "\" y2=\"" + fmt(sc.y(t)) + "\"/>\n";
  }
  svg += "</g>\n<g fill=\"#333\">\n";
  for (double t : ticks) {
    // The 4.5 pixels lower the baseline so that the middle of the digits sits on the grid line.
    svg += text_element(kLeft - 8, sc.y(t) + 4.5, tick_label(t, step), 13, "end");
  }
  svg += "</g>\n";
  if (chart.include_zero) {
    svg += "<line x1=\"" + fmt(kLeft) + "\" y1=\"" + fmt(sc.y(0)) + "\" x2=\"" + fmt(kRight) +
           "\" y2=\"" + fmt(sc.y(0)) + "\" stroke=\"#777\" stroke-width=\"1.2\"/>\n";
  }

  // Year ticks.
  const int year_step = year_tick_step(first_year, last_year, 12);
  svg += "<g fill=\"#333\">\n";
  // Rounds the first year up to a multiple of the step, the same years that year_tick_step()
  // counted: 1968 with step 5 gives 1972 / 5 * 5 = 1970.
  for (int y = (first_year + year_step - 1) / year_step * year_step; y <= last_year;
       y += year_step) {
    svg += "<line x1=\"" + fmt(sc.x(y)) + "\" y1=\"" + fmt(bottom) + "\" x2=\"" + fmt(sc.x(y)) +
           "\" y2=\"" + fmt(bottom + 5) + "\" stroke=\"#333\"/>\n";
    svg += text_element(sc.x(y), bottom + 21, std::to_string(y), 13, "middle");
  }
  svg += "</g>\n";

  // Flagged years: a dotted vertical line through the plot and a triangle on the year axis, both
  // drawn under the data.
  bool any_flag = false;
  // The list of flags may be shorter than the years, or empty; years beyond its end count as not
  // flagged.
  for (std::size_t i = 0; i < n && i < chart.flagged.size(); ++i) {
    if (!chart.flagged[i]) continue;
    any_flag = true;
    const double x = sc.x(chart.years[i]);
    svg += "<line x1=\"" + fmt(x) + "\" y1=\"" + fmt(top) + "\" x2=\"" + fmt(x) + "\" y2=\"" +
           fmt(bottom) + "\" stroke=\"" + kFlagColour +
           "\" stroke-width=\"1\" stroke-opacity=\"0.6\" stroke-dasharray=\"2 3\"/>\n";
    svg += flag_marker(x, bottom - 7);
  }
  svg += "<rect x=\"" + fmt(kLeft) + "\" y=\"" + fmt(top) + "\" width=\"" + fmt(kRight - kLeft) +
         "\" height=\"" + fmt(bottom - top) + "\" fill=\"none\" stroke=\"#333\"/>\n";

  // Axis titles.
  svg += text_element((kLeft + kRight) / 2, height - 22, chart.x_title, 15, "middle",
                      " fill=\"#222\"");
  const double y_mid = (top + bottom) / 2;
  // The rotation is about the text's own anchor point, so the title turns in place and stays
  // centred on the height of the plot.
  svg += text_element(26, y_mid, chart.y_title, 15, "middle",
                      " fill=\"#222\" transform=\"rotate(-90 26 " + fmt(y_mid) + ")\"");

  // Bands first, so that every line is drawn over every band.
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    svg += band(chart, k, sc);
  }
  // Uses the same index k as the bands and the legend, which ties colour and marker to the series
  // in all three places.
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    svg += line(chart, chart.series[k], static_cast<int>(k), sc);
  }

  // Legend.
  double y = top + 10;
  const double x = kRight + 22;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& s = chart.series[k];
    const char* colour = colour_of(s, k);
    // The box is drawn before the line sample so that it lies behind it, and is left out when no
    // series has an interval to draw.
    if (any_band && !s.low.empty()) {
      svg += "<rect x=\"" + fmt(x) + "\" y=\"" + fmt(y - 9) +
             "\" width=\"30\" height=\"18\" fill=\"" + colour +
             "\" fill-opacity=\"0.10\" stroke=\"" + colour +
             "\" stroke-opacity=\"0.75\" stroke-dasharray=\"4 3\"/>\n";
    }
    svg += std::string("<line x1=\"") + fmt(x) + "\" y1=\"" + fmt(y) + "\" x2=\"" + fmt(x + 30) +
           "\" y2=\"" + fmt(y) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"" +
           (s.dashed ? " stroke-dasharray=\"7 4\"" : "") + "/>\n";
    svg += marker(static_cast<int>(k), x + 15, y, 3.6, colour);
    svg += text_element(x + 40, y + 4.5, s.label, 13, "start", " fill=\"#222\"");
    y += 26;
  }
  // Names the intervals by their usual look: "Bars" with a single year, where no band can form,
  // "Bands" otherwise.
  if (any_band && !chart.band_label.empty()) {
    svg += text_element(x, y + 6, (n == 1 ? "Bars: " : "Bands: ") + chart.band_label, 12, "start",
                        " fill=\"#555\"");
    y += 24;
  }
  // The triangle is explained when at least one year carries it, below the rows already placed.
  if (any_flag) {
    svg += flag_marker(x + 15, y + 2);
    svg += text_element(x + 40, y + 6, chart.flag_label, 12, "start", " fill=\"#555\"");
  }
  svg += "</svg>\n";
  return svg;
}
