#pragma once
// Every file of the report's figures, made in memory so that they are replaced together with the
// tables: per figure its SVG, its PDF (when a converter is at hand), its caption as plain text
// (<name>.caption.txt) and a LaTeX figure environment with that caption (<name>.figure.tex, with
// the PDF), each named with the gender as the tables are (OutputNames.h: levels_women.svg). A
// figure with nothing to show is not written; the messages say so, and its previous files are
// listed for removal, as are previous PDFs when no PDF can be made.
#include <optional>
#include <string>
#include <vector>

#include "report/model/FigureCaption.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

struct ChartSettings {
  std::string unit;                      // of the levels, for the value axes
  std::optional<int> distribution_year;  // the year of the distribution figure, if any
  std::string converter;                 // rsvg-convert's path; empty: SVG only
};

struct ChartFile {
  std::string name;  // file name within the output folder
  std::string content;
};

struct ChartFiles {
  std::vector<ChartFile> files;
  std::vector<std::string> messages;  // for standard output
  std::vector<std::string> stale;     // file names whose previous versions are to be removed
};

// Raises UsageError for a distribution year that has no distribution, ConversionError when the
// converter fails.
ChartFiles chart_files(const std::vector<YearReport>& report, const RunDescription& run,
                       const ChartSettings& settings);

// Adds a figure's files to `out`: the SVG and the caption (the long description), and with a
// `converter` the PDF and the LaTeX figure with the short caption `figure` (without one, those
// are listed in out.stale). ConversionError when the converter fails.
void add_figure(ChartFiles& out, const std::string& name, const std::string& title,
                const std::string& svg, const std::vector<std::string>& caption,
                const FigureCaption& figure, const RunDescription& run,
                const std::string& converter);

// The LaTeX figure environment of a chart's PDF (the gendered file name of `name`) with its
// short caption; the label is fig:<name>-<gender>-<base year>.
std::string figure_latex(const std::string& name, const std::string& title,
                         const FigureCaption& figure, const RunDescription& run);
