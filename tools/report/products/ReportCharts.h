#pragma once
// The report's charts: the five levels over the years, the total change from the base year and
// its four components, and the components' shares of the total change, each as small multiples
// (one panel per series) with the bootstrap intervals when there are bootstrap files; and, for a
// chosen year, a figure of each component's bootstrap distribution. Every title names the gender,
// the base year and the years; the figure keeps a one-line subtitle, and its long description
// (what is drawn, the units, the weighting, the intervals, why an estimate lies outside its
// interval, which years are left out, which are flagged) is its caption.
#include <string>
#include <vector>

#include "report/model/Chart.h"
#include "report/model/FigureCaption.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// A chart and its caption. A chart with nothing to show is not written: `not_written` says why.
struct ReportChart {
  std::string name;  // file stem: "levels", "components", "shares", "distribution-1977"
  Chart chart;
  std::vector<std::string> caption;  // sentences: the long description (.caption.txt)
  FigureCaption figure;              // the short caption of its LaTeX figure
  std::string not_written;
};

// What must be read before a chart's numbers, as sentences: the run's warnings (an unfinished
// run, years without a point estimate) and, with bootstrap files, the years whose intervals are
// withheld for too few replications. Every chart's caption opens with them, and so does its
// footnote, each on a line of its own; empty when there is nothing to say.
std::vector<std::string> chart_cautions(const std::vector<YearReport>& report,
                                        const RunDescription& run);

// The cautions and then the footnote, one paragraph each ("\n" between paragraphs).
std::string footnote_with(const std::vector<std::string>& cautions, const std::string& footnote);

// The unit of the levels for the value axes: the run record's units after their description
// ("hundreds of hours a year × hourly wage" for the estimator's own), or what the caller passes.
std::string chart_unit(const RunDescription& run);

// The bootstrap bias of a quantity: the mean of its replications minus its point estimate; NaN
// without replications.
double bootstrap_bias(const YearReport& year, int quantity);

// The colour of the total change and of each component (and of its share) in every chart, so
// that a component is drawn alike wherever it appears: the total dark grey, participation blue,
// hours vermilion, wage structure green, composition purple, the hours distribution orange (the
// colour-blind safe palette of Okabe and Ito 2008).
std::string component_colour(int quantity);

// The panel title of the total change or a component in the run's order of the chain: "Hours
// (r2 − r3), unreliable" (with `marked`, the hours component is marked as every output marks it,
// unreliable_quantity), "Composition (L1 - L2)" in the reverse chain.
std::string component_panel_label(int quantity, ChainOrder order, bool marked = true);

ReportChart levels_chart(const std::vector<YearReport>& report, const RunDescription& run,
                         const std::string& unit);
ReportChart components_chart(const std::vector<YearReport>& report, const RunDescription& run,
                             const std::string& unit);
ReportChart shares_chart(const std::vector<YearReport>& report, const RunDescription& run);

// "1977, 1979–1981" for a list of ascending years.
std::string year_list(const std::vector<int>& years);

// A number for notes and captions, with about three significant digits ("4.12", "-31.6", "835").
std::string short_number(double value);
