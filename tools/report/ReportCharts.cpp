/*
 * Builds the line charts of levels, components and shares from the yearly summaries. Each chart
 * starts from frame(), which sets the titles and the year axis, and then gets its lines from
 * series(), which walks the same report in the same order. Index i therefore means the same year
 * in the years, the flags, the values and the band limits. The shares chart relies on this when it
 * blanks single years afterwards.
 */
#include "ReportCharts.h"

#include <cmath>
#include <string>

namespace {

// Gives one point per year, NaN estimates included, so the values stay in step with the chart's
// years. Without a band `low` and `high` stay empty, which code reading them has to check. `scale`
// multiplies the estimate and both limits alike.
ChartSeries series(const std::vector<YearReport>& report, int quantity, std::string label,
                   bool with_band, double scale = 1.0) {
  ChartSeries s;
  s.label = std::move(label);
  for (const YearReport& year : report) {
    const Summary& q = year.quantities[quantity];
    s.values.push_back(q.estimate * scale);
    if (with_band) {
      s.low.push_back(q.ci_low * scale);
      s.high.push_back(q.ci_high * scale);
    }
  }
  return s;
}

// One year with a bootstrap is enough to turn the bands on for the whole chart; the other years
// then contribute whatever limits their summaries hold.
bool any_bootstrap(const std::vector<YearReport>& report) {
  for (const YearReport& year : report) {
    if (year.has_bootstrap) return true;
  }
  return false;
}

// Title, subtitles, years and flags common to the three charts.
LineChart frame(const std::vector<YearReport>& report, const RunDescription& run,
                const std::string& what, const std::string& shows) {
  const bool bands = any_bootstrap(report);
  LineChart chart;
  chart.title = what + ": " + subject_line(run, report);
  chart.subtitles.push_back(shows + (bands ? ", with " + interval_line(run) : ""));
  chart.subtitles.push_back(units_line(run));
  chart.subtitles.push_back("Weighting: " + weighting_line(run));
  chart.x_title = "Survey year";
  chart.band_label = interval_line(run);
  for (const YearReport& year : report) {
    chart.years.push_back(year.year);
    chart.flagged.push_back(year.flagged);
  }
  chart.flag_label = "Fit flagged in the run record";
  return chart;
}

}  // namespace

LineChart levels_chart(const std::vector<YearReport>& report, const RunDescription& run) {
  const bool bands = any_bootstrap(report);
  LineChart chart = frame(report, run, "Mean modelled earnings",
                          "Fitted values r1, r5 and the counterfactuals r2 to r4, which switch "
                          "participation, hours and wage structure to the base year in turn");
  chart.y_title = "Mean modelled earnings";
  chart.series = {series(report, kR1, "r1 fitted, survey year", bands),
                  series(report, kR2, "r2 base-year participation", bands),
                  series(report, kR3, "r3 base-year hours", bands),
                  series(report, kR4, "r4 base-year wage structure", bands),
                  series(report, kR5, "r5 fitted, base year", bands)};
  if (run.order == ChainOrder::kReverse) {
    chart.subtitles.front() =
        "Fitted values L1, L5 and the counterfactuals L2 to L4 of the reverse chain, which switch "
        "the people, the wage structure and the hours to the base year in turn";
    // k follows the order in which the series were listed above, r1 to r5, so reordering that list
    // would put the labels on the wrong lines.
    for (int k = 0; k < 5; ++k) chart.series[k].label = std::string(level_label(k, run.order));
  }
  return chart;
}

LineChart components_chart(const std::vector<YearReport>& report, const RunDescription& run) {
  const bool bands = any_bootstrap(report);
  LineChart chart = frame(report, run, "Change from the base year",
                          "Total change r1 - r5 and its four components");
  chart.y_title = "Change in mean modelled earnings";
  chart.include_zero = true;
  // The formula in the label depends on the chain order, so it is asked for per run instead of
  // being written into the text.
  const auto named = [&run](const char* what, int q) {
    return std::string(what) + " (" + std::string(component_formula(q, run.order)) + ")";
  };
  chart.series = {series(report, kParticipation, named("Participation", kParticipation), bands),
                  series(report, kHours, named("Hours", kHours), bands),
                  series(report, kWageStructure, named("Wage structure", kWageStructure), bands),
                  series(report, kComposition, named("Composition", kComposition), bands)};
  // The total is built apart from the components so that it can be dashed and given its own
  // colour, and it goes last in the list.
  ChartSeries total = series(report, kTotalChange, named("Total change", kTotalChange), bands);
  total.dashed = true;
  total.colour = "#222222";
  chart.series.push_back(std::move(total));
  return chart;
}

// Limits of -3 and 5 cover zero, and so do 0 and 4, since a limit exactly at zero counts. A year
// whose interval is NaN gives false, so shares_chart keeps drawing it.
bool total_change_interval_covers_zero(const YearReport& year) {
  const Summary& total = year.quantities[kTotalChange];
  return std::isfinite(total.ci_low) && std::isfinite(total.ci_high) && total.ci_low <= 0.0 &&
         total.ci_high >= 0.0;
}

// Joins consecutive years into ranges: 1990, 1991, 1992, 1995 becomes "1990–1992, 1995". The years
// are expected in ascending order, as only a step of exactly +1 extends a range. An empty list
// gives an empty text.
std::string year_list(const std::vector<int>& years) {
  std::string text;
  for (std::size_t i = 0; i < years.size();) {
    std::size_t j = i;
    while (j + 1 < years.size() && years[j + 1] == years[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(years[i]);
    if (j > i) text += "\u2013" + std::to_string(years[j]);
    // j is the last year of the range just written, so the next one starts after it; this is also
    // what moves the loop forward.
    i = j + 1;
  }
  return text;
}

LineChart shares_chart(const std::vector<YearReport>& report, const RunDescription& run) {
  const bool bands = any_bootstrap(report);
  LineChart chart = frame(report, run, "Shares of the change from the base year",
                          "Each component as a percentage of the total change r1 - r5");
  chart.y_title = "Share of the total change (%)";
  chart.include_zero = true;
  // The shares are stored as fractions, and the scale of 100 turns 0.25 into 25 for the percentage
  // axis.
  chart.series = {series(report, kParticipationShare, "Participation", bands, 100.0),
                  series(report, kHoursShare, "Hours", bands, 100.0),
                  series(report, kWageStructureShare, "Wage structure", bands, 100.0),
                  series(report, kCompositionShare, "Composition", bands, 100.0)};
  // A share divides by the total change; where that is indistinguishable from zero the share and
  // its interval are unbounded noise that would flatten every other year, so those years are not
  // drawn (the tables still give them).
  std::vector<int> left_out;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (!total_change_interval_covers_zero(report[i])) continue;
    left_out.push_back(report[i].year);
    for (ChartSeries& s : chart.series) {
      // The year is blanked with NaN instead of being erased, since removing an element would
      // shift the later values against chart.years.
      s.values[i] = NAN;
      // Without bands the limit vectors are empty, and indexing them would run past their end.
      if (!s.low.empty()) s.low[i] = s.high[i] = NAN;
    }
  }
  if (!left_out.empty()) {
    chart.subtitles.push_back("Not drawn: " + year_list(left_out) +
                              ", whose total change has an interval that includes zero (see the "
                              "tables)");
  }
  return chart;
}
