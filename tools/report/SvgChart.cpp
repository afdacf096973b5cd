#include "SvgChart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace {

// Canvas and plot area in pixels.
constexpr double kWidth = 1000;
constexpr double kHeight = 540;
constexpr double kLeft = 96;
constexpr double kRight = kWidth - 275;  // the legend sits to the right of the plot
constexpr double kTop = 70;
constexpr double kBottom = kHeight - 72;
constexpr const char* kFont = "DejaVu Sans, Arial, Helvetica, sans-serif";

// Colour-blind safe palette (Okabe and Ito 2008), then black for a sixth series.
constexpr std::array<const char*, 6> kColours{"#0072B2", "#D55E00", "#009E73",
                                              "#CC79A7", "#E69F00", "#000000"};
constexpr int kMarkerShapes = 5;

std::string fmt(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  return buffer;
}

std::string escape(const std::string& text) {
  std::string out;
  for (char c : text) {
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

std::string text_element(double x, double y, const std::string& text, int size, const char* anchor,
                         const std::string& extra = "") {
  return "<text x=\"" + fmt(x) + "\" y=\"" + fmt(y) + "\" font-size=\"" + std::to_string(size) +
         "\" text-anchor=\"" + anchor + "\"" + extra + ">" + escape(text) + "</text>\n";
}

// Marker of series k centred on (x, y): circle, square, triangle, diamond, inverted triangle.
std::string marker(int k, double x, double y, double r, const char* colour) {
  const std::string fill = std::string(" fill=\"") + colour + "\"";
  switch (k % kMarkerShapes) {
    case 0:
      return "<circle cx=\"" + fmt(x) + "\" cy=\"" + fmt(y) + "\" r=\"" + fmt(r) + "\"" + fill +
             "/>\n";
    case 1:
      return "<rect x=\"" + fmt(x - r) + "\" y=\"" + fmt(y - r) + "\" width=\"" + fmt(2 * r) +
             "\" height=\"" + fmt(2 * r) + "\"" + fill + "/>\n";
    case 2:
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

bool finite_pair(const ChartSeries& s, std::size_t i) {
  return !s.low.empty() && std::isfinite(s.low[i]) && std::isfinite(s.high[i]);
}

const char* colour_of(const ChartSeries& s, std::size_t k) {
  return s.colour.empty() ? kColours[k % kColours.size()] : s.colour.c_str();
}

struct Scale {
  double x_min, x_max, y_min, y_max;
  double x(double year) const {
    return kLeft + (year - x_min) / (x_max - x_min) * (kRight - kLeft);
  }
  double y(double v) const { return kBottom - (v - y_min) / (y_max - y_min) * (kBottom - kTop); }
};

// Maximal runs of consecutive indices for which `defined` holds.
template <typename Pred>
std::vector<std::pair<std::size_t, std::size_t>> runs(std::size_t n, Pred defined) {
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

// Horizontal offset in pixels of series k: with a single year the series stand side by side so
// that their error bars do not cover one another.
double dodge(const LineChart& chart, std::size_t k) {
  if (chart.years.size() != 1) return 0.0;
  return (static_cast<double>(k) - (static_cast<double>(chart.series.size()) - 1) / 2) * 16.0;
}

std::string band(const LineChart& chart, std::size_t k, const Scale& sc) {
  const ChartSeries& s = chart.series[k];
  const char* colour = colour_of(s, k);
  std::string svg;
  const auto defined = [&](std::size_t i) { return finite_pair(s, i); };
  for (const auto& [first, last] : runs(chart.years.size(), defined)) {
    if (first == last) {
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
    std::string points;
    for (std::size_t i = first; i <= last; ++i) {
      points += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.high[i])) + " ";
    }
    for (std::size_t i = last + 1; i-- > first;) {
      points += fmt(sc.x(chart.years[i])) + "," + fmt(sc.y(s.low[i])) + " ";
    }
    points.pop_back();
    svg += std::string("<polygon points=\"") + points + "\" fill=\"" + colour +
           "\" fill-opacity=\"0.16\" stroke=\"none\"/>\n";
  }
  return svg;
}

std::string line(const LineChart& chart, const ChartSeries& s, int k, const Scale& sc) {
  const char* colour = colour_of(s, k);
  const std::size_t n = chart.years.size();
  const double r = n > 30 ? 2.6 : 3.6;
  std::string svg;
  const auto defined = [&](std::size_t i) { return std::isfinite(s.values[i]); };
  for (const auto& [first, last] : runs(n, defined)) {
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
  for (std::size_t i = 0; i < n; ++i) {
    if (defined(i)) {
      svg += marker(k, sc.x(chart.years[i]) + dodge(chart, k), sc.y(s.values[i]), r, colour);
    }
  }
  return svg;
}

double magnitude_step(double raw) {
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0}) {
    if (m * power >= raw * (1 - 1e-12)) return m * power;
  }
  return 10.0 * power;
}

}  // namespace

std::vector<double> nice_ticks(double lo, double hi, int target) {
  if (!(hi > lo)) {
    const double pad = lo != 0.0 ? std::fabs(lo) * 0.1 : 1.0;
    lo -= pad;
    hi += pad;
  }
  const double step = magnitude_step((hi - lo) / std::max(1, target - 1));
  const double first = std::floor(lo / step + 1e-9);
  const double last = std::ceil(hi / step - 1e-9);
  std::vector<double> ticks;
  for (double k = first; k <= last; k += 1.0) ticks.push_back(k * step);
  return ticks;
}

int year_tick_step(int first, int last, int max_ticks) {
  const auto tick_count = [&](int step) {
    int count = 0;
    for (int y = first; y <= last; ++y) count += y % step == 0 ? 1 : 0;
    return count;
  };
  for (int power = 1;; power *= 10) {
    for (int m : {1, 2, 5}) {
      if (tick_count(m * power) <= max_ticks) return m * power;
      if (m == 2 && power >= 10 && tick_count(25 * power / 10) <= max_ticks) return 25 * power / 10;
    }
  }
}

std::string tick_label(double value, double step) {
  char buffer[48];
  const double size = std::max(std::fabs(value), step);
  if (size >= 1e7 || step < 1e-5) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
  }
  int decimals = 0;
  while (decimals < 6 && std::fabs(step * std::pow(10.0, decimals) -
                                   std::round(step * std::pow(10.0, decimals))) > 1e-6) {
    ++decimals;
  }
  if (std::fabs(value) < step * 1e-9) value = 0.0;  // no "-0"
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string render_svg(const LineChart& chart) {
  const std::size_t n = chart.years.size();
  double lo = INFINITY;
  double hi = -INFINITY;
  bool any_band = false;
  for (const ChartSeries& s : chart.series) {
    for (std::size_t i = 0; i < n; ++i) {
      if (std::isfinite(s.values[i])) {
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
  if (!(lo <= hi)) {
    lo = 0.0;
    hi = 1.0;
  }
  if (chart.include_zero) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  const std::vector<double> ticks = nice_ticks(lo, hi, 8);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  const int first_year = n > 0 ? chart.years.front() : 0;
  const int last_year = n > 0 ? chart.years.back() : 1;
  const double pad = std::max(0.6, (last_year - first_year) * 0.03);
  const Scale sc{first_year - pad, last_year + pad, ticks.front(), ticks.back()};

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + fmt(kWidth) + "\" height=\"" +
         fmt(kHeight) + "\" viewBox=\"0 0 " + fmt(kWidth) + " " + fmt(kHeight) +
         "\" font-family=\"" + kFont + "\">\n";
  svg += "<title>" + escape(chart.title) + "</title>\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += text_element(kLeft, 30, chart.title, 19, "start", " font-weight=\"bold\" fill=\"#222\"");
  if (!chart.subtitle.empty()) {
    svg += text_element(kLeft, 52, chart.subtitle, 13, "start", " fill=\"#555\"");
  }

  // Grid, value ticks and the zero line.
  svg += "<g stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (double t : ticks) {
    svg += "<line x1=\"" + fmt(kLeft) + "\" y1=\"" + fmt(sc.y(t)) + "\" x2=\"" + fmt(kRight) +
           "\" y2=\"" + fmt(sc.y(t)) + "\"/>\n";
  }
  svg += "</g>\n<g fill=\"#333\">\n";
  for (double t : ticks) {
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
  for (int y = (first_year + year_step - 1) / year_step * year_step; y <= last_year;
       y += year_step) {
    svg += "<line x1=\"" + fmt(sc.x(y)) + "\" y1=\"" + fmt(kBottom) + "\" x2=\"" + fmt(sc.x(y)) +
           "\" y2=\"" + fmt(kBottom + 5) + "\" stroke=\"#333\"/>\n";
    svg += text_element(sc.x(y), kBottom + 21, std::to_string(y), 13, "middle");
  }
  svg += "</g>\n";
  svg += "<rect x=\"" + fmt(kLeft) + "\" y=\"" + fmt(kTop) + "\" width=\"" + fmt(kRight - kLeft) +
         "\" height=\"" + fmt(kBottom - kTop) + "\" fill=\"none\" stroke=\"#333\"/>\n";

  // Axis titles.
  svg += text_element((kLeft + kRight) / 2, kHeight - 22, chart.x_title, 15, "middle",
                      " fill=\"#222\"");
  const double y_mid = (kTop + kBottom) / 2;
  svg += text_element(26, y_mid, chart.y_title, 15, "middle",
                      " fill=\"#222\" transform=\"rotate(-90 26 " + fmt(y_mid) + ")\"");

  // Bands first, so that every line is drawn over every band.
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    svg += band(chart, k, sc);
  }
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    svg += line(chart, chart.series[k], static_cast<int>(k), sc);
  }

  // Legend.
  double y = kTop + 10;
  const double x = kRight + 22;
  for (std::size_t k = 0; k < chart.series.size(); ++k) {
    const ChartSeries& s = chart.series[k];
    const char* colour = colour_of(s, k);
    if (any_band && !s.low.empty()) {
      svg += "<rect x=\"" + fmt(x) + "\" y=\"" + fmt(y - 9) +
             "\" width=\"30\" height=\"18\" fill=\"" + colour + "\" fill-opacity=\"0.16\"/>\n";
    }
    svg += std::string("<line x1=\"") + fmt(x) + "\" y1=\"" + fmt(y) + "\" x2=\"" + fmt(x + 30) +
           "\" y2=\"" + fmt(y) + "\" stroke=\"" + colour + "\" stroke-width=\"2\"" +
           (s.dashed ? " stroke-dasharray=\"7 4\"" : "") + "/>\n";
    svg += marker(static_cast<int>(k), x + 15, y, 3.6, colour);
    svg += text_element(x + 40, y + 4.5, s.label, 13, "start", " fill=\"#222\"");
    y += 26;
  }
  if (any_band) {
    svg += text_element(
        x, y + 6, n == 1 ? "Bars: 95% percentile interval" : "Shaded: 95% percentile interval", 12,
        "start", " fill=\"#555\"");
  }
  svg += "</svg>\n";
  return svg;
}
