/*
 * Draws bootstrap histograms as one SVG string, panel under panel. render_histogram_svg works out
 * the vertical layout first, because the document head needs the full height, then appends the
 * panels, the axis titles, a shared key and the wrapped footnote. panel_svg sets the scales of one
 * panel from its draws, estimate and interval, takes the bar heights from histogram_counts and
 * emits the shapes from back to front, as later SVG elements cover earlier ones. The bar edges are
 * computed apart from the counts, so both places must divide the range of the draws in the same
 * way.
 */
#include "report/formats/HistogramChart.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "report/formats/SvgChart.h"
#include "report/formats/SvgText.h"

namespace {

constexpr double kWidth = 900;
constexpr double kLeft = 90;
constexpr double kRight = kWidth - 24;
constexpr double kFirstPanelTop = 72;
constexpr double kHeadingHeight = 24;
constexpr double kPlotHeight = 110;
constexpr double kAxisHeight = 30;  // each panel has its own value axis under it
constexpr double kPanelGap = 8;
constexpr std::array<const char*, 6> kColours{"#222222", "#0072B2", "#D55E00",
                                              "#009E73", "#CC79A7", "#E69F00"};

std::string N(double v) { return svg_number(v); }

bool placed(double v) { return plottable(v); }

// top is the panel's upper edge in pixels. The heading takes the first 24 and the plot the next
// 110, so a panel at 72 has its plot from 96 to 206.
std::string panel_svg(const HistogramChart& chart, std::size_t k, double top) {
  const HistogramPanel& p = chart.panels[k];
  // The palette repeats after six panels; k is the panel's position, so a panel with its own
  // colour still uses up a palette entry.
  const std::string colour = p.colour.empty() ? kColours[k % kColours.size()] : p.colour;
  const bool interval = placed(p.low) && placed(p.high);
  double lo = INFINITY;
  double hi = -INFINITY;
  for (double v : p.draws) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  // Kept before the range is widened for the estimate and the interval, because the bars divide
  // the range of the draws alone.
  const double draw_lo = lo;
  const double draw_hi = hi;
  for (double v : {p.estimate, p.low, p.high}) {
    if (placed(v)) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
  }
  // Without draws or a placeable marker, lo is still +infinity and hi -infinity; the axis then
  // runs from 0 to 1.
  if (!(lo <= hi)) lo = 0.0, hi = 1.0;
  // A little room at both ends, so that an estimate at the range's end stays clear of the frame.
  const double margin = hi > lo ? (hi - lo) * 0.03 : 0.0;
  lo -= margin;
  hi += margin;
  const std::vector<double> ticks = nice_ticks(lo, hi, 7);
  const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1.0;
  // The axis spans the first to the last tick, not lo to hi. With ticks from 0 to 2, the value 0.5
  // lies at 90 + 0.25 * 786 = 286.5.
  const auto x = [&](double v) {
    return kLeft + (v - ticks.front()) / (ticks.back() - ticks.front()) * (kRight - kLeft);
  };
  const std::size_t bins = histogram_bins(p.draws.size());
  const std::vector<std::size_t> counts = histogram_counts(p.draws, bins);
  const std::size_t most = counts.empty() ? 1 : *std::max_element(counts.begin(), counts.end());
  // Leaves a tenth of headroom above the tallest bar: with a largest count of 40 the axis reaches
  // at least 44.
  const std::vector<double> count_ticks = nice_ticks(0, static_cast<double>(most) * 1.1, 3);
  const double plot_top = top + kHeadingHeight;
  const double bottom = plot_top + kPlotHeight;
  // SVG's y coordinate grows downwards, so a count of 0 lies on bottom and larger counts have
  // smaller y.
  const auto y = [&](double count) { return bottom - count / count_ticks.back() * kPlotHeight; };

  std::string svg = "<g class=\"histogram\" data-series=\"" + svg_escape(p.label) + "\">\n";
  svg += svg_text(kLeft, top + 15, p.label, 14, "start",
                  " font-weight=\"bold\" fill=\"" + colour + "\"");
  svg += "<g stroke=\"#e6e6e6\">\n";
  for (double t : count_ticks) {
    svg += "<line x1=\"" + N(kLeft) + "\" y1=\"" + N(y(t)) + "\" x2=\"" + N(kRight) + "\" y2=\"" +
           N(y(t)) + "\"/>\n";
  }
  svg += "</g>\n<g fill=\"#333\">\n";
  for (double t : count_ticks) svg += svg_text(kLeft - 7, y(t) + 4.5, tick_label(t, 1), 12, "end");
  for (double t : ticks) {
    svg += "<line x1=\"" + N(x(t)) + "\" y1=\"" + N(bottom) + "\" x2=\"" + N(x(t)) + "\" y2=\"" +
           N(bottom + 4) + "\" stroke=\"#444\"/>\n";
    svg += svg_text(x(t), bottom + 18, tick_label(t, step), 12, "middle");
  }
  svg += "</g>\n";
  // The span goes in before the bars and lines, so that they are painted over it.
  if (interval) {
    svg += "<rect class=\"interval\" x=\"" + N(x(p.low)) + "\" y=\"" + N(plot_top) + "\" width=\"" +
           N(x(p.high) - x(p.low)) + "\" height=\"" + N(kPlotHeight) + "\" fill=\"" + colour +
           "\" fill-opacity=\"0.12\"/>\n";
  }
  // The same division as in histogram_counts, so that bar b covers the values counted in bin b. A
  // width of 0 stands for draws that are all equal, or for none.
  const double width = bins > 0 && draw_hi > draw_lo ? (draw_hi - draw_lo) / bins : 0.0;
  for (std::size_t b = 0; b < counts.size(); ++b) {
    // Draws that are all equal make one bar of a small fixed width.
    const double x0 = width > 0 ? x(draw_lo + width * b) : x(draw_lo) - 3;
    const double x1 = width > 0 ? x(draw_lo + width * (b + 1)) : x(draw_lo) + 3;
    svg += "<rect class=\"bin\" data-count=\"" + std::to_string(counts[b]) + "\" x=\"" + N(x0) +
           "\" y=\"" + N(y(static_cast<double>(counts[b]))) + "\" width=\"" + N(x1 - x0) +
           "\" height=\"" + N(bottom - y(static_cast<double>(counts[b]))) + "\" fill=\"" + colour +
           "\" fill-opacity=\"0.55\" stroke=\"#ffffff\" stroke-width=\"0.8\"/>\n";
  }
  double mean = 0.0;
  for (double v : p.draws) mean += v;
  // Without draws the mean is NaN, which cannot be placed, so no mean line appears.
  mean = p.draws.empty() ? NAN : mean / static_cast<double>(p.draws.size());
  if (placed(mean)) {
    svg += "<line class=\"replication-mean\" x1=\"" + N(x(mean)) + "\" y1=\"" + N(plot_top) +
           "\" x2=\"" + N(x(mean)) + "\" y2=\"" + N(bottom) + "\" stroke=\"#333\" " +
           "stroke-width=\"1.4\" stroke-dasharray=\"5 3\"/>\n";
  }
  if (placed(p.estimate)) {
    svg += "<line class=\"estimate\" x1=\"" + N(x(p.estimate)) + "\" y1=\"" + N(plot_top) +
           "\" x2=\"" + N(x(p.estimate)) + "\" y2=\"" + N(bottom) + "\" stroke=\"" + colour +
           "\" stroke-width=\"2.4\"/>\n";
  }
  // The frame comes last, so that its outline lies on top of the bars and lines.
  svg += "<rect x=\"" + N(kLeft) + "\" y=\"" + N(plot_top) + "\" width=\"" + N(kRight - kLeft) +
         "\" height=\"" + N(kPlotHeight) + "\" fill=\"none\" stroke=\"#444\"/>\n";
  return svg + "</g>\n";
}

}  // namespace

std::vector<std::size_t> histogram_counts(const std::vector<double>& draws, std::size_t bins) {
  std::vector<std::size_t> counts(bins, 0);
  // For empty draws minmax_element would return end iterators, which must not be read.
  if (draws.empty() || bins == 0) return counts;
  const auto [lo, hi] = std::minmax_element(draws.begin(), draws.end());
  if (!(*hi > *lo)) {
    return {draws.size()};  // all equal: one bar
  }
  const double width = (*hi - *lo) / static_cast<double>(bins);
  for (double v : draws) {
    auto b = static_cast<std::size_t>((v - *lo) / width);
    // A bin holds its left edge. With 4 bins over 0 to 8 the width is 2: the value 2 falls in bin
    // 1, while 8 gives index 4 and is moved into bin 3.
    counts[std::min(b, bins - 1)] += 1;
  }
  return counts;
}

std::string render_histogram_svg(const HistogramChart& chart) {
  // One panel takes 24 + 110 + 30 + 8 = 172 pixels, and the gap after the last one is taken off.
  // Two panels thus end at 72 + 344 - 8 = 408, which puts the key at 438 and the footnote at 462.
  const double panel_step = kHeadingHeight + kPlotHeight + kAxisHeight + kPanelGap;
  const double panels_bottom =
      kFirstPanelTop + panel_step * static_cast<double>(chart.panels.size()) - kPanelGap;
  const double key_y = panels_bottom + 30;
  // At 12 pixels about 125 characters fit the canvas, as on the other charts.
  const std::vector<std::string> footnote = wrap_paragraphs(chart.footnote, 125);
  const double footnote_y = key_y + 24;
  const double height = footnote_y + 17 * static_cast<double>(footnote.size());
  std::string svg = svg_document_head(kWidth, height, kLeft, kRight, chart.title, chart.subtitle);
  for (std::size_t k = 0; k < chart.panels.size(); ++k) {
    svg += panel_svg(chart, k, kFirstPanelTop + panel_step * static_cast<double>(k));
  }
  svg += svg_text((kLeft + kRight) / 2, panels_bottom + 8, chart.x_title, 14, "middle",
                  " fill=\"#222\"");
  const double y_mid = (kFirstPanelTop + panels_bottom) / 2;
  // The rotation centre repeats the text's own anchor point, so the title turns in place; the two
  // must be changed together.
  svg += svg_text(24, y_mid, "Replications per bin", 14, "middle",
                  " fill=\"#222\" transform=\"rotate(-90 24 " + N(y_mid) + ")\"");
  // The key.
  double x = kLeft;
  svg += "<g class=\"key\">\n";
  svg += "<line x1=\"" + N(x) + "\" y1=\"" + N(key_y - 7) + "\" x2=\"" + N(x) + "\" y2=\"" +
         N(key_y + 7) + "\" stroke=\"#222\" stroke-width=\"2.4\"/>\n";
  svg += svg_text(x + 10, key_y + 4, "Point estimate", 12, "start", " fill=\"#333\"");
  x += 130;
  svg += "<line x1=\"" + N(x) + "\" y1=\"" + N(key_y - 7) + "\" x2=\"" + N(x) + "\" y2=\"" +
         N(key_y + 7) + "\" stroke=\"#333\" stroke-width=\"1.4\" stroke-dasharray=\"5 3\"/>\n";
  svg += svg_text(x + 10, key_y + 4, chart.mean_label, 12, "start", " fill=\"#333\"");
  x += 200;
  svg += "<rect x=\"" + N(x) + "\" y=\"" + N(key_y - 7) +
         "\" width=\"24\" height=\"14\" fill=\"#222\" fill-opacity=\"0.12\"/>\n";
  svg += svg_text(x + 32, key_y + 4, chart.interval_label, 12, "start", " fill=\"#333\"");
  svg += "</g>\n";
  for (std::size_t k = 0; k < footnote.size(); ++k) {
    svg += svg_text(kLeft, footnote_y + 17 * static_cast<double>(k), footnote[k], 12, "start",
                    " fill=\"#555\"");
  }
  svg += "</svg>\n";
  return svg;
}
