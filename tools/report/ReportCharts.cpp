#include "ReportCharts.h"

#include <string>

namespace {

ChartSeries series(const std::vector<YearReport>& report, int quantity, std::string label,
                   bool with_band) {
  ChartSeries s;
  s.label = std::move(label);
  for (const YearReport& year : report) {
    const Summary& q = year.quantities[quantity];
    s.values.push_back(q.estimate);
    if (with_band) {
      s.low.push_back(q.ci_low);
      s.high.push_back(q.ci_high);
    }
  }
  return s;
}

std::vector<int> years(const std::vector<YearReport>& report) {
  std::vector<int> out;
  for (const YearReport& year : report) out.push_back(year.year);
  return out;
}

bool any_bootstrap(const std::vector<YearReport>& report) {
  for (const YearReport& year : report) {
    if (year.has_bootstrap) return true;
  }
  return false;
}

}  // namespace

LineChart levels_chart(const std::vector<YearReport>& report) {
  LineChart chart;
  chart.title = "Mean modelled earnings: fitted values and counterfactuals";
  chart.subtitle =
      "r2 to r4 switch participation, hours and wage structure to the base year in turn";
  chart.x_title = "Survey year";
  chart.y_title = "Mean modelled earnings";
  chart.years = years(report);
  chart.series = {series(report, kR1, "r1 fitted, survey year", false),
                  series(report, kR2, "r2 base-year participation", false),
                  series(report, kR3, "r3 base-year hours", false),
                  series(report, kR4, "r4 base-year wage structure", false),
                  series(report, kR5, "r5 fitted, base year", false)};
  return chart;
}

LineChart components_chart(const std::vector<YearReport>& report) {
  const bool bands = any_bootstrap(report);
  LineChart chart;
  chart.title = "Decomposition of the change from the base year";
  chart.subtitle = bands ? "Total change r1 - r5 and its four components, with bootstrap intervals"
                         : "Total change r1 - r5 and its four components";
  chart.x_title = "Survey year";
  chart.y_title = "Change in mean modelled earnings";
  chart.years = years(report);
  chart.include_zero = true;
  chart.series = {series(report, kParticipation, "Participation (r1 - r2)", bands),
                  series(report, kHours, "Hours (r2 - r3)", bands),
                  series(report, kWageStructure, "Wage structure (r3 - r4)", bands),
                  series(report, kComposition, "Composition (r4 - r5)", bands)};
  ChartSeries total = series(report, kTotalChange, "Total change (r1 - r5)", false);
  total.dashed = true;
  total.colour = "#222222";
  chart.series.push_back(std::move(total));
  return chart;
}
