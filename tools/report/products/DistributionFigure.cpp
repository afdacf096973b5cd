/*
 * Builds one year's figure: a histogram each for the total change and its four components, with
 * the texts that go with them. The request is checked first, and a year that cannot be drawn ends
 * in a UsageError before the figure is begun. The caption then branches on the kind of run,
 * because replicate estimates are not draws from a sampling distribution; the bootstrap bias is
 * reported in the bootstrap case alone. The run's cautions are added last but stand first in the
 * caption.
 */
#include "report/products/DistributionFigure.h"

#include <algorithm>

#include "report/inputs/ReportSources.h"
#include "report/products/ReportCharts.h"

DistributionFigure distribution_figure(const std::vector<YearReport>& report,
                                       const RunDescription& run, const std::string& unit,
                                       int year) {
  const auto found = std::find_if(report.begin(), report.end(),
                                  [&](const YearReport& y) { return y.year == year; });
  // The option's name opens the three error texts, so the user sees which argument to change, as
  // in "--distribution-year 1977: the report has no such year".
  const std::string option = "--distribution-year " + std::to_string(year) + ": ";
  if (found == report.end()) throw UsageError{option + "the report has no such year"};
  // Must follow the test for end(), as found is dereferenced here, and comes before the bootstrap
  // test so that the base year gets its own explanation.
  if (found->is_base_year) {
    throw UsageError{option +
                     "the base year's changes are zero by definition and have no distribution"};
  }
  // The flag alone is not enough: the draws of the total change must be there too, since their
  // number is quoted in the texts and determines the number of bins named in the caption.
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
  // A survey's replicate weights give replicate estimates, not draws from the estimate's
  // sampling distribution: the figure is titled so and its caption says it.
  const bool replicates = replicate_weights_run(run);
  chart.title =
      std::string(replicates ? "Replicate estimates in " : "Bootstrap distributions in ") +
      std::to_string(year) + ": " + who;
  chart.subtitle = "The total change and its four components in " + std::to_string(year) +
                   ", from " + std::to_string(y.draws[kTotalChange].size()) + " " +
                   replications_words(run);
  if (replicates) chart.mean_label = "Mean of the replicate estimates";
  chart.x_title = "Change in mean modelled earnings (" + unit + ")";
  chart.interval_label = "95% " + std::string(interval_name(run.interval)) + " interval";
  // This is the order of the panels and of the biases listed in the caption; position 0, the total
  // change, is also the entry written without a leading separator.
  const int quantities[] = {kTotalChange, kParticipation, kHours, kWageStructure, kComposition};
  std::string biases;
  for (int k = 0; k < 5; ++k) {
    const Summary& s = y.quantities[quantities[k]];
    const std::string label = component_panel_label(quantities[k], run.order);
    chart.panels.push_back({label, y.draws[quantities[k]], s.estimate, s.ci_low, s.ci_high,
                            component_colour(quantities[k])});
    // A plus sign is written for a positive bias so that its direction shows; zero gets none. The
    // text is collected in either kind of run but used in the bootstrap caption alone.
    const double bias = bootstrap_bias(y, quantities[k]);
    biases += std::string(k == 0 ? "" : "; ") +
              component_panel_label(quantities[k], run.order, false) + " " + (bias > 0 ? "+" : "") +
              short_number(bias);
  }
  const std::string draws = std::to_string(y.draws[kTotalChange].size());
  const std::string bins = std::to_string(histogram_bins(y.draws[kTotalChange].size()));
  if (replicates) {
    out.caption.push_back(
        "Replicate estimates of the change in mean modelled earnings from the base year in " +
        std::to_string(year) + " (" + who + ", " + run.variance_method +
        "): one histogram each of the total change and its four components, each on its own "
        "scale, in equal bins over the estimates' range (" +
        bins + " bins of " + draws +
        " replicate estimates). They are the estimates under the survey's replicate weights, "
        "not draws from the estimate's sampling distribution: their spread enters the standard "
        "error through the variance formula, and their histogram is not a sampling distribution.");
    out.caption.push_back(units_line(run) + ".");
    out.caption.push_back(
        "The solid line is the point estimate, the dashed line the mean of the replicate "
        "estimates, the shaded span the " +
        (std::string(interval_name(run.interval)) + " interval") + " of the variance formula.");
  } else {
    out.caption.push_back(
        "Bootstrap distributions of the change in mean modelled earnings from the base year in " +
        std::to_string(year) + " (" + who + ")" +
        ": one histogram each of the total change and its four components, each on its own "
        "scale, in equal bins over the replications' range (" +
        bins + " bins of " + draws + " replications).");
    out.caption.push_back(units_line(run) + ".");
    out.caption.push_back(
        "The solid line is the point estimate, the dashed line the mean of the "
        "replications, the shaded span the " +
        (std::string(interval_name(run.interval)) + " interval") +
        ". The distance from the estimate to the mean is the bootstrap bias: " + biases + ".");
  }
  out.caption.push_back("Weighting: " + weighting_line(run) + ".");
  if (y.flagged) {
    out.caption.push_back("The run record flags a fit of " + std::to_string(year) + ".");
  }
  // Inserted at the front once the other sentences are in place, so that the warnings are read
  // first. The insertion copies them, because the short caption and the footnote use the same
  // cautions.
  const std::vector<std::string> cautions = chart_cautions(report, run);
  out.caption.insert(out.caption.begin(), cautions.begin(), cautions.end());
  out.figure.cautions = cautions;
  out.figure.shown = chart.title;
  out.figure.unit = units_line(run);
  out.figure.intervals = "Solid line: the point estimate; dashed: the mean of the " + draws + " " +
                         replications_words(run) + "; shaded: the 95% " +
                         std::string(interval_name(run.interval)) + " interval" +
                         (replicates ? "; replicate estimates are not draws from a sampling "
                                       "distribution"
                                     : "");
  out.figure.flagged = y.flagged;
  chart.footnote = footnote_with(cautions, "");
  return out;
}
