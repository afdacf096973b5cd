#include "report/products/DistributionFigure.h"

#include <algorithm>

#include "report/inputs/ReportSources.h"
#include "report/products/ReportCharts.h"

DistributionFigure distribution_figure(const std::vector<YearReport>& report,
                                       const RunDescription& run, const std::string& unit,
                                       int year) {
  const auto found = std::find_if(report.begin(), report.end(),
                                  [&](const YearReport& y) { return y.year == year; });
  const std::string option = "--distribution-year " + std::to_string(year) + ": ";
  if (found == report.end()) throw UsageError{option + "the report has no such year"};
  if (found->is_base_year) {
    throw UsageError{option +
                     "the base year's changes are zero by definition and have no distribution"};
  }
  if (!found->has_bootstrap || found->draws[kTotalChange].empty()) {
    throw UsageError{option + "the year has no bootstrap replications"};
  }
  const YearReport& y = *found;
  DistributionFigure out;
  out.name = "distribution-" + std::to_string(year);
  HistogramChart& chart = out.chart;
  const std::string who =
      gender_label(run) +
      (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string());
  chart.title = "Bootstrap distributions in " + std::to_string(year) + ": " + who;
  chart.subtitle = "The total change and its four components in " + std::to_string(year) +
                   ", from " + std::to_string(y.draws[kTotalChange].size()) +
                   " bootstrap replications";
  chart.x_title = "Change in mean modelled earnings (" + unit + ")";
  chart.interval_label = "95% " + std::string(interval_name(run.interval)) + " interval";
  const int quantities[] = {kTotalChange, kParticipation, kHours, kWageStructure, kComposition};
  std::string biases;
  for (int k = 0; k < 5; ++k) {
    const Summary& s = y.quantities[quantities[k]];
    const std::string label = component_panel_label(quantities[k], run.order);
    chart.panels.push_back({label, y.draws[quantities[k]], s.estimate, s.ci_low, s.ci_high, ""});
    const double bias = bootstrap_bias(y, quantities[k]);
    biases += std::string(k == 0 ? "" : "; ") +
              component_panel_label(quantities[k], run.order, false) + " " + (bias > 0 ? "+" : "") +
              short_number(bias);
  }
  out.caption.push_back(
      "Bootstrap distributions of the change in mean modelled earnings from the base year in " +
      std::to_string(year) + " (" + who + ")" +
      ": one histogram each of the total change and its four components, each on its own scale, "
      "in equal bins over the replications' range (" +
      std::to_string(histogram_bins(y.draws[kTotalChange].size())) + " bins of " +
      std::to_string(y.draws[kTotalChange].size()) + " replications).");
  out.caption.push_back(units_line(run) + ".");
  out.caption.push_back(
      "The solid line is the point estimate, the dashed line the mean of the "
      "replications, the shaded span the " +
      (std::string(interval_name(run.interval)) + " interval") +
      ". The distance from the estimate to the mean is the bootstrap bias: " + biases + ".");
  out.caption.push_back("Weighting: " + weighting_line(run) + ".");
  if (y.flagged) {
    out.caption.push_back("The run record flags a fit of " + std::to_string(year) + ".");
  }
  const std::vector<std::string> cautions = chart_cautions(report, run);
  out.caption.insert(out.caption.begin(), cautions.begin(), cautions.end());
  out.figure.cautions = cautions;
  out.figure.shown = chart.title;
  out.figure.unit = units_line(run);
  out.figure.intervals = "Solid line: the point estimate; dashed: the mean of the " +
                         std::to_string(y.draws[kTotalChange].size()) +
                         " replications; shaded: the 95% " +
                         std::string(interval_name(run.interval)) + " interval";
  out.figure.flagged = y.flagged;
  chart.footnote = footnote_with(cautions, "");
  return out;
}
