/*
 * Turns a report's charts into named file contents, gathered with stale names and messages in one
 * ChartFiles value. Each chart is rendered to SVG, and add_figure words it for the run and derives
 * the caption, PDF and LaTeX figure from it. Without a converter the PDF and LaTeX names go to the
 * stale list instead. A chart that cannot be written contributes a message and stale names only.
 */
#include "report/outputs/ChartOutputs.h"

#include "report/formats/HistogramChart.h"
#include "report/formats/LatexFormat.h"
#include "report/formats/SvgChart.h"
#include "report/formats/TextEscaping.h"
#include "report/outputs/OutputNames.h"
#include "report/outputs/PdfConversion.h"
#include "report/products/DistributionFigure.h"
#include "report/products/ReportCharts.h"
#include "report/statistics/ComparisonWording.h"

namespace {

// Every extension add_figure can produce; a new output there needs its entry here, or a skipped
// chart would not list it as stale.
constexpr const char* kExtensions[] = {".svg", ".pdf", ".caption.txt", ".figure.tex"};

std::string joined(const std::vector<std::string>& sentences) {
  std::string text;
  for (const std::string& s : sentences) text += (text.empty() ? "" : " ") + s;
  return text;
}

}  // namespace

void add_figure(ChartFiles& out, const std::string& name, const std::string& chart_title,
                const std::string& chart_svg, const std::vector<std::string>& chart_caption,
                const FigureCaption& figure, const RunDescription& run,
                const std::string& converter) {
  // Worded for the run's comparison before the PDF is made from the SVG.
  const std::string title = worded(run, chart_title);
  // The caption and the PDF below both start from worded text, so they agree with the SVG.
  const std::string svg = worded(run, chart_svg);
  std::vector<std::string> caption;
  for (const std::string& line : chart_caption) caption.push_back(worded(run, line));
  const auto file = [&](const char* extension) { return output_name(name, extension, run.gender); };
  out.files.push_back({file(".svg"), svg});
  // Plain text, one line: a record's text with a line break or a control character in it stays
  // inside the caption.
  out.files.push_back({file(".caption.txt"), sanitise_text(joined(caption)) + "\n"});
  // The LaTeX figure includes the PDF by name, so without a converter neither is produced and both
  // names are stale.
  if (converter.empty()) {
    out.stale.push_back(file(".pdf"));
    out.stale.push_back(file(".figure.tex"));
    return;
  }
  out.files.push_back({file(".pdf"), svg_to_pdf(converter, svg)});
  out.files.push_back({file(".figure.tex"), figure_latex(name, title, figure, run)});
}

std::string figure_latex(const std::string& name, const std::string& title,
                         const FigureCaption& figure, const RunDescription& run) {
  // For name "x", gender 1 and base year 1990 the label is "fig:x-men-1990"; an unset gender or
  // base year leaves the plain word "gender" or "base" in its place.
  const std::string gender = run.gender ? (*run.gender == 1 ? "men" : "women") : "gender";
  const std::string base = run.base_year ? std::to_string(*run.base_year) : "base";
  return latex_figure(output_name(name, ".pdf", run.gender), title,
                      joined(figure_caption_sentences(figure)),
                      "fig:" + name + "-" + gender + "-" + base);
}

ChartFiles chart_files(const std::vector<YearReport>& report, const RunDescription& run,
                       const ChartSettings& settings) {
  ChartFiles out;
  for (const ReportChart& chart :
       {levels_chart(report, run, settings.unit), components_chart(report, run, settings.unit),
        shares_chart(report, run)}) {
    // A non-empty reason means there is no chart to draw: all its names become stale, and the loop
    // goes on to the next chart.
    if (!chart.not_written.empty()) {
      out.messages.push_back(chart.name + " chart not written: " + chart.not_written);
      for (const char* extension : kExtensions) {
        out.stale.push_back(output_name(chart.name, extension, run.gender));
      }
      continue;
    }
    add_figure(out, chart.name, chart.chart.title, render_svg(chart.chart), chart.caption,
               chart.figure, run, settings.converter);
  }
  // The histogram is made only when a year is set, and passes through add_figure like the other
  // charts.
  if (settings.distribution_year) {
    const DistributionFigure figure =
        distribution_figure(report, run, settings.unit, *settings.distribution_year);
    add_figure(out, figure.name, figure.chart.title, render_histogram_svg(figure.chart),
               figure.caption, figure.figure, run, settings.converter);
  }
  // Said once, after all charts, because the missing converter affects each of them alike.
  if (settings.converter.empty()) {
    out.messages.push_back(
        "rsvg-convert not found: the charts are written as SVG only, without "
        "PDF versions (install librsvg2-bin for them)");
  }
  return out;
}
