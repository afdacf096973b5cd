/*
 * Turns the yearly estimates into charts of levels, components and shares, each with a long
 * caption, a short figure caption and a footnote. Each chart function starts from frame, adds its
 * opening sentences and common_caption, then one quantity_panel per series through add_panel, and
 * ends with add_cautions, which puts the warnings in front of what has been gathered. Panel values
 * and the chart's years are matched by position, so a year that is not to be drawn is blanked with
 * NaN and not removed. The shares chart may stop early and give a reason in place of panels.
 */
#include "report/products/ReportCharts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "report/statistics/ReportCautions.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Only the plus sign is added here; short_number already sets the minus of a negative value, and
// zero stays unsigned. So 4.123 gives "+4.12" and 0 gives "0".
std::string signed_number(double value) { return (value > 0 ? "+" : "") + short_number(value); }

// The panel of one quantity, and its caption sentence on the years whose estimate lies outside
// its own interval, with the bootstrap bias that puts it there.
struct PanelAndNotes {
  ChartPanel panel;
  std::string caption_note;
};

// Builds one panel from a single pass over the years. `scale` multiplies the estimate, both
// interval ends and the bias alike, so that all four stay comparable, and `suffix` follows the
// numbers in the notes: with scale 100 and suffix "%", an estimate of 0.25 is plotted as 25 and
// written "25.0%".
PanelAndNotes quantity_panel(const std::vector<YearReport>& report, int quantity, std::string label,
                             const RunDescription& run, double scale = 1.0,
                             const std::string& suffix = "") {
  PanelAndNotes out;
  ChartPanel& p = out.panel;
  p.label = std::move(label);
  // Decided for the whole report, not year by year: once any year has a bootstrap, every year gets
  // an entry in low and high, which keeps them as long as values.
  const bool bands = any_bootstrap(report);
  std::vector<std::string> years_outside;
  std::vector<double> biases;
  for (const YearReport& year : report) {
    const Summary& q = year.quantities[quantity];
    p.values.push_back(q.estimate * scale);
    if (bands) {
      p.low.push_back(q.ci_low * scale);
      p.high.push_back(q.ci_high * scale);
    }
    // The test on bands must come first, because low and high are empty without a bootstrap and
    // back() on an empty vector is undefined. With bands, the three back() calls all refer to the
    // year just added.
    if (bands && outside_interval(p.values.back(), p.low.back(), p.high.back())) {
      const double bias = bootstrap_bias(year, quantity) * scale;
      biases.push_back(bias);
      years_outside.push_back(std::to_string(year.year) + " (" + short_number(p.values.back()) +
                              suffix + ", " + (p.values.back() < p.low.back() ? "below" : "above") +
                              " [" + short_number(p.low.back()) + suffix + ", " +
                              short_number(p.high.back()) + suffix + "]; bias " +
                              signed_number(bias) + suffix + ")");
    }
  }
  // Past this point biases has at least one element, since it grows together with years_outside;
  // the dereferences of lo and hi below depend on that.
  if (years_outside.empty()) return out;
  std::vector<int> years;
  for (std::size_t i = 0; i < report.size(); ++i) {
    if (bands && outside_interval(p.values[i], p.low[i], p.high[i]))
      years.push_back(report[i].year);
  }
  // These are iterators into biases, which must not change while they are in use. The range runs
  // from the smallest to the largest signed bias, not by size: biases of 2 and −5 read "−5.00 to
  // +2.00".
  const auto [lo, hi] = std::minmax_element(biases.begin(), biases.end());
  // One or two years are named in the panel's note, and a single year gives one bias because lo
  // and hi are then the same element. From three years on the note gives only their number; the
  // caption sentence below still lists each year with its estimate, interval and bias.
  if (years.size() <= 2) {
    p.note = "Estimate outside its interval in " + year_list(years) + ": bootstrap bias " +
             signed_number(*lo) + suffix +
             (years.size() == 2 ? " to " + signed_number(*hi) + suffix : "");
  } else {
    p.note = "Estimate outside its interval in " + std::to_string(years.size()) +
             " years: bootstrap bias " + signed_number(*lo) + suffix + " to " + signed_number(*hi) +
             suffix;
  }
  std::string years_text;
  for (const std::string& y : years_outside) years_text += (years_text.empty() ? "" : "; ") + y;
  out.caption_note =
      out.panel.label + ": the estimate lies outside its " +
      (std::string(interval_name(run.interval)) + " interval") + " in " + years_text +
      ". The bootstrap replications are not centred on the estimate: their mean minus the estimate "
      "(the bootstrap bias) moves the " +
      std::string(interval_name(run.interval)) + " interval away from it.";
  return out;
}

// What every chart's caption says about the marks, the weighting and the flagged years; and its
// LaTeX figure's short caption: the unit, the intervals, whether a year is flagged.
void common_caption(const std::vector<YearReport>& report, const RunDescription& run, int quantity,
                    std::vector<std::string>& caption, FigureCaption& figure,
                    const std::string& unit_sentence) {
  // The same answer picks the words for the estimates and for their intervals, so points go with
  // bars and lines go with bands in both the long and the short caption.
  const bool points = draws_points(report.size());
  std::string marks = points ? "Points are the point estimates" : "Lines join the point estimates";
  if (any_bootstrap(report)) {
    int fewest = std::numeric_limits<int>::max();
    int most = 0;
    for (const YearReport& y : report) {
      const int n = y.quantities[quantity].replications;
      // Years without a bootstrap, or with a negative count, say nothing about how many
      // replications the intervals rest on; counting them would pull `fewest` down. Counts of 1000
      // and 998 give "998 to 1000", equal counts a single number. The count is that of the one
      // quantity passed in, which stands for all panels of the chart.
      if (!y.has_bootstrap || n < 0) continue;
      fewest = std::min(fewest, n);
      most = std::max(most, n);
    }
    const std::string count = fewest == most
                                  ? std::to_string(most)
                                  : std::to_string(fewest) + " to " + std::to_string(most);
    marks += std::string(points ? "; bars" : "; bands") + " are their " + interval_line(run) +
             " from " + count + " " + replications_words(run) + " a year";
    figure.intervals = std::string(points ? "Bars: " : "Bands: ") + interval_line(run) + " from " +
                       count + " " + replications_words(run) + " a year";
  }
  figure.unit = unit_sentence;
  marks += points ? " (with fewer than " + std::to_string(kLinesFromYears) +
                        " survey years nothing is drawn between the years)."
                  : ".";
  caption.push_back(marks);
  caption.push_back("Weighting: " + weighting_line(run) + ".");
  if (run.split == 2) caption.push_back(unreliable_note(run));  // names the split
  std::vector<std::string> flagged;
  for (const YearReport& y : report) {
    if (!y.flagged) continue;
    std::string text = std::to_string(y.year);
    // The first reason opens the bracket and later ones follow a semicolon, as in "1977 (first;
    // second)". A flagged year without reasons is listed as the bare year, which is why the
    // closing bracket below is conditional too.
    for (std::size_t k = 0; k < y.flags.size(); ++k) {
      text += (k == 0 ? " (" : "; ") + y.flags[k];
    }
    flagged.push_back(text + (y.flags.empty() ? "" : ")"));
  }
  figure.flagged = !flagged.empty();
  if (!flagged.empty()) {
    std::string text;
    for (const std::string& f : flagged) text += (text.empty() ? "" : ", ") + f;
    caption.push_back(
        "Red triangles and dotted red lines mark the years whose fits the run record "
        "flags: " +
        text + ".");
  }
}

// Sets what does not depend on the series drawn. years and flagged get one entry per report year
// in the report's order, the same order in which quantity_panel fills its values.
Chart frame(const std::vector<YearReport>& report, const RunDescription& run,
            const std::string& what, const std::string& subtitle) {
  Chart chart;
  chart.title = what + ": " + subject_line(run, report);
  chart.subtitle = subtitle;
  chart.x_title = "Survey year";
  chart.band_label = interval_line(run);
  for (const YearReport& year : report) {
    chart.years.push_back(year.year);
    chart.flagged.push_back(year.flagged);
  }
  chart.flag_label = "Fit flagged in the run record";
  return chart;
}

// Has to run last. The chart functions rewrite caption[0] for the reverse chain, which would hit a
// caution if these were already inserted at the front, and the footnote must be complete because
// the cautions are joined to it here.
void add_cautions(ReportChart& out, const std::vector<YearReport>& report,
                  const RunDescription& run) {
  const std::vector<std::string> cautions = chart_cautions(report, run);
  // Set before the early return, so that the figure gets its title also when there are no
  // cautions.
  out.figure.shown = out.chart.title;
  if (cautions.empty()) return;
  out.figure.cautions = cautions;
  out.caption.insert(out.caption.begin(), cautions.begin(), cautions.end());
  out.chart.footnote = footnote_with(cautions, out.chart.footnote);
}

// Takes the panel by value and moves its parts out. The caption sentences on estimates outside
// their intervals therefore follow the common caption, in the order of the panels.
void add_panel(ReportChart& out, PanelAndNotes panel) {
  out.chart.panels.push_back(std::move(panel.panel));
  if (!panel.caption_note.empty()) out.caption.push_back(std::move(panel.caption_note));
}

}  // namespace

std::vector<std::string> chart_cautions(const std::vector<YearReport>& report,
                                        const RunDescription& run) {
  std::vector<std::string> cautions = warning_notes(run);
  // What r2 to r4 are: every chart shows them or the components formed from them.
  if (!centring_short_line(run).empty()) cautions.push_back(centring_short_line(run) + ".");
  // The withheld line is added only when some year has a bootstrap; without one there are no
  // intervals in the chart to explain.
  if (const std::string line = withheld_intervals_line(report, run);
      !line.empty() && any_bootstrap(report)) {
    cautions.push_back(line + ".");
  }
  return cautions;
}

// A line break goes only between parts that exist: no cautions leaves the footnote as it is, and
// an empty footnote leaves no trailing break.
std::string footnote_with(const std::vector<std::string>& cautions, const std::string& footnote) {
  std::string text;
  for (const std::string& caution : cautions) text += (text.empty() ? "" : "\n") + caution;
  if (!footnote.empty()) text += (text.empty() ? "" : "\n") + footnote;
  return text;
}

std::string chart_unit(const RunDescription& run) {
  std::string unit = run.units.empty() ? std::string(kDefaultUnits) : run.units;
  // Searching from the end keeps only what follows the last ": ", so a description that itself
  // contains a colon is removed whole. Units without ": " stay as they are. For example,
  // "earnings: hours times the wage" becomes "hours × wage" after the replacement below, which
  // changes the first match only.
  const std::size_t colon = unit.rfind(": ");
  if (colon != std::string::npos) unit = unit.substr(colon + 2);
  const std::string times = " times the ";
  const std::size_t at = unit.find(times);
  if (at != std::string::npos) unit.replace(at, times.size(), " \u00d7 ");
  return unit;
}

double bootstrap_bias(const YearReport& year, int quantity) {
  const std::vector<double>& draws = year.draws[quantity];
  // Without replications there is no mean to take, and NaN keeps that apart from a bias of zero.
  // The result is in the quantity's own unit; quantity_panel applies the chart's scale to it.
  if (draws.empty()) return kNaN;
  return sample_mean(draws) - year.quantities[quantity].estimate;
}

std::string year_list(const std::vector<int>& years) {
  std::string text;
  // Each pass takes one run of consecutive years: j moves to the end of the run that starts at i,
  // and the next pass begins after it. For 1977, 1979, 1980, 1981 the first pass writes "1977",
  // the second goes from i = 1 to j = 3 and writes "1979–1981". Two adjacent years also form a
  // range. The years must ascend, or runs are not recognised.
  for (std::size_t i = 0; i < years.size();) {
    std::size_t j = i;
    while (j + 1 < years.size() && years[j + 1] == years[j] + 1) ++j;
    text += (text.empty() ? "" : ", ") + std::to_string(years[i]);
    if (j > i) text += "\u2013" + std::to_string(years[j]);
    i = j + 1;
  }
  return text;
}

std::string short_number(double value) {
  char buffer[48];
  const double size = std::fabs(value);
  // Handled before any formatting, so infinities and NaN come back as plain words, and "-inf"
  // keeps its ASCII hyphen.
  if (!std::isfinite(value)) return std::isnan(value) ? "nan" : (value > 0 ? "inf" : "-inf");
  if (size >= 1e6 || (size < 1e-3 && size != 0.0)) {
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
  } else {
    // The decimals follow from the size before rounding: 835.2 gives "835", 31.64 "31.6", 4.123
    // "4.12" and 0.1234 "0.123". A value just under a limit may therefore gain a digit, as 9.999
    // gives "10.00". Sizes from a million up, or below 0.001 but not zero, take the exponent form
    // above, which keeps the buffer ample.
    const int decimals = size >= 100 ? 0 : size >= 10 ? 1 : size >= 1 ? 2 : 3;
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  }
  std::string text = buffer;
  if (text.find_first_not_of("-0.") == std::string::npos) text = "0";  // no "-0.00"
  // Only the leading sign becomes a typographic minus; a negative exponent such as that in
  // "1.2e-05" keeps its hyphen.
  if (text[0] == '-') text = "\u2212" + text.substr(1);
  return text;
}

// The texts are first written for the forward chain; the reverse chain then overwrites the
// subtitle and the first caption sentence and returns from its own branch. The unit and the common
// caption are shared by both, so they are added before the split.
ReportChart levels_chart(const std::vector<YearReport>& report, const RunDescription& run,
                         const std::string& unit) {
  ReportChart out;
  out.name = "levels";
  const bool bands = any_bootstrap(report);
  out.chart = frame(report, run, "Mean modelled earnings",
                    "The fitted means r1 and r5 and the counterfactuals r2 to r4" +
                        (bands ? ", with " + interval_line(run) : std::string()));
  out.chart.y_title = "Mean modelled earnings (" + unit + ")";
  out.caption.push_back(
      "Mean modelled earnings, " + subject_line(run, report) +
      ", one panel per estimate, each on its own scale: r1 the survey year's fitted mean; r2 as "
      "r1 counting only those the base year's model also puts in work; r3 with the base year's "
      "hours; r4 also with the base year's wage structure; r5 the base year's fitted mean.");
  out.caption.push_back(units_line(run) + ".");
  common_caption(report, run, kR1, out.caption, out.figure, units_line(run));
  if (run.order == ChainOrder::kReverse) {
    // The levels of the reverse chain (-order 2): composition first.
    out.chart.subtitle =
        "The fitted means L1 and L5 and the counterfactuals L2 to L4 of the reverse chain" +
        (bands ? ", with " + interval_line(run) : std::string());
    out.caption[0] =
        "Mean modelled earnings, " + subject_line(run, report) +
        ", one panel per estimate, each on its own scale, in the reverse order of the chain: L1 "
        "the survey year's fitted mean; L2 the base year's people under the survey year's hours "
        "model and wage structure; L3 also with the base year's wage structure; L4 also with the "
        "base year's hours, counting only those the survey year's model also puts in work; L5 the "
        "base year's fitted mean.";
    // Relies on the five levels being consecutive quantities from kR1 on. The reverse chain reads
    // the same positions as the forward one, and only the labels from level_label differ.
    for (int k = 0; k < 5; ++k) {
      add_panel(out, quantity_panel(report, kR1 + k, std::string(level_label(k, run.order)), run));
    }
    add_cautions(out, report, run);
    return out;
  }
  add_panel(out, quantity_panel(report, kR1, "r1: fitted, survey year", run));
  add_panel(out, quantity_panel(report, kR2, "r2: base-year participation", run));
  add_panel(out, quantity_panel(report, kR3, "r3: base-year hours", run));
  add_panel(out, quantity_panel(report, kR4, "r4: base-year wage structure", run));
  add_panel(out, quantity_panel(report, kR5, "r5: fitted, base year", run));
  add_cautions(out, report, run);
  return out;
}

// A component and its share fall in the same case, which ties their colours together across
// charts. The default serves the total change and whatever else has no case of its own.
std::string component_colour(int quantity) {
  switch (quantity) {
    case kParticipation:
    case kParticipationShare:
      return "#0072B2";
    case kHours:
    case kHoursShare:
      return "#D55E00";
    case kWageStructure:
    case kWageStructureShare:
      return "#009E73";
    case kComposition:
    case kCompositionShare:
      return "#CC79A7";
    case kHoursDistribution:
      return "#E69F00";
    default:
      return "#222222";
  }
}

std::string component_panel_label(int quantity, ChainOrder order, bool marked) {
  // Copied into a string because the minus sign is edited in place. A forward formula must contain
  // " - ": if find came back with npos, replace would throw std::out_of_range.
  std::string formula(component_formula(quantity, order));
  // The forward chain's panels set the difference with a minus sign; the reverse chain's as the
  // tables write it.
  if (order == ChainOrder::kForward) formula.replace(formula.find(" - "), 3, " \u2212 ");
  const std::string label = std::string(quantity_label(quantity)) + " (" + formula + ")";
  // The coverage suite finds no interval for it near 95%.
  return marked && unreliable_quantity(quantity) ? label + ", unreliable" : label;
}

ReportChart components_chart(const std::vector<YearReport>& report, const RunDescription& run,
                             const std::string& unit) {
  ReportChart out;
  out.name = "components";
  const bool bands = any_bootstrap(report);
  out.chart = frame(report, run, "Change from the base year",
                    "The total change r1 \u2212 r5 and its four components" +
                        (bands ? ", with " + interval_line(run) : std::string()));
  out.chart.y_title = "Change in mean modelled earnings (" + unit + ")";
  out.caption.push_back(
      "Change in mean modelled earnings from the base year, " + subject_line(run, report) +
      ", one panel each, on its own scale with zero marked: the total change r1 \u2212 r5 and "
      "its components participation (r1 \u2212 r2), hours (r2 \u2212 r3), wage structure "
      "(r3 \u2212 r4) and composition (r4 \u2212 r5), which add up to it.");
  out.caption.push_back(units_line(run) + ".");
  common_caption(report, run, kTotalChange, out.caption, out.figure, units_line(run));
  // The panels keep this order in both chains; run.order changes their labels and the texts, not
  // their sequence.
  const int quantities[] = {kTotalChange, kParticipation, kHours, kWageStructure, kComposition};
  if (run.order == ChainOrder::kReverse) {
    out.chart.subtitle = "The total change L1 \u2212 L5 and its four components" +
                         (bands ? ", with " + interval_line(run) : std::string());
    // Index 0 is still the opening sentence here because add_cautions has not yet run; the units
    // and the common caption behind it stay valid for both orders.
    out.caption[0] =
        "Change in mean modelled earnings from the base year, " + subject_line(run, report) +
        ", one panel each, on its own scale with zero marked, in the reverse order of the chain: "
        "the total change L1 \u2212 L5 and its components composition (L1 \u2212 L2), wage "
        "structure (L2 \u2212 L3), hours (L3 \u2212 L4) and participation (L4 \u2212 L5), which "
        "add up to it.";
  }
  for (int k = 0; k < 5; ++k) {
    PanelAndNotes panel =
        quantity_panel(report, quantities[k], component_panel_label(quantities[k], run.order), run);
    // A change is read against zero, and the caption promises that zero is marked, so the axis has
    // to reach it even when all values lie on one side.
    panel.panel.include_zero = true;
    panel.panel.colour = component_colour(quantities[k]);
    add_panel(out, std::move(panel));
  }
  add_cautions(out, report, run);
  return out;
}

// Works on a copy of the report in which the shares of unsuitable years are blanked, sorts those
// years by reason for the footnote and caption, and gives up with a reason when no year is left.
// Otherwise the four panels are drawn from the copy.
ReportChart shares_chart(const std::vector<YearReport>& report, const RunDescription& run) {
  ReportChart out;
  out.name = "shares";
  // The total change in the run's order of the chain, set with a minus sign as on every chart.
  std::string total(component_formula(kTotalChange, run.order));
  // Done for either order of the chain, unlike in component_panel_label, so the total's formula
  // must contain " - " in both; replace throws if it is not found.
  total.replace(total.find(" - "), 3, " \u2212 ");
  out.chart = frame(report, run, "Shares of the change from the base year",
                    "Each component as a percentage of the total change " + total +
                        ", where that change is at least three standard errors from zero");
  out.chart.y_title = "Share of the total change (%)";
  // A share divides by the total change; where that is not clearly away from zero (within three
  // standard errors, or no standard error to tell) the share and its interval are unbounded
  // noise, so the year is left out of the chart and of its axes.
  std::vector<int> no_interval;
  std::vector<int> covers_zero;
  // The caller's report is const and its other figures are still needed, so the blanking below
  // touches this copy alone.
  std::vector<YearReport> shown = report;
  bool any_shown = false;
  for (YearReport& year : shown) {
    if (share_shown(year)) {
      any_shown = true;
      continue;
    }
    const Summary& total = year.quantities[kTotalChange];
    (std::isfinite(total.se) && total.se > 0.0 ? covers_zero : no_interval).push_back(year.year);
    // Counts through the share quantities, which must therefore be consecutive from participation
    // to composition. Estimate and both interval ends are blanked together, while the year itself
    // stays, so that positions still match the years set by frame.
    for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
      year.quantities[q].estimate = year.quantities[q].ci_low = year.quantities[q].ci_high = kNaN;
    }
  }
  std::string left_out;
  if (!covers_zero.empty()) {
    left_out =
        year_list(covers_zero) + ", whose total change is within three standard errors of zero";
  }
  if (!no_interval.empty()) {
    left_out += (left_out.empty() ? "" : "; ") + year_list(no_interval) +
                ", whose total change has no standard error";
  }
  // Returns before any caption or panel is made; the name, title and subtitle are already set, and
  // not_written carries the explanation, worded by whether the report has a bootstrap at all.
  if (!any_shown) {
    out.not_written =
        std::string(any_bootstrap(report)
                        ? "no year's total change is at least three standard errors from zero"
                        : "no year's total change has a standard error, so none is known to be "
                          "at least three standard errors from zero") +
        ", and a share is shown only where it is";
    return out;
  }
  // Must be set before add_cautions, which places the cautions above this footnote.
  if (!left_out.empty()) {
    out.chart.footnote = "Not shown: " + left_out + " (the tables give every year).";
  }
  out.caption.push_back(
      "Shares of the change from the base year, " + subject_line(run, report) +
      ": each component as a percentage of the total change " + total +
      " (the four add up to 100%), one panel each, each axis covering the shares it shows.");
  out.caption.push_back(std::string("A share is shown only where the total change is at least "
                                    "three standard errors from zero: near a zero total a share "
                                    "divides by noise.") +
                        (left_out.empty() ? std::string() : " Not shown: " + left_out + "."));
  // Gets the copy, as do the panels, but add_cautions below gets the full report, so the warnings
  // do not depend on which shares were blanked.
  common_caption(shown, run, kParticipationShare, out.caption, out.figure,
                 "Units: percent of the total change");
  const int quantities[] = {kParticipationShare, kHoursShare, kWageStructureShare,
                            kCompositionShare};
  const char* labels[] = {"Participation", "Hours", "Wage structure", "Composition"};
  for (int k = 0; k < 4; ++k) {
    const std::string label =
        std::string(labels[k]) + (unreliable_quantity(quantities[k]) ? ", unreliable" : "");
    // Shares are held as fractions and drawn as percentages, hence the factor of 100 and the
    // suffix.
    PanelAndNotes panel = quantity_panel(shown, quantities[k], label, run, 100.0, "%");
    panel.panel.colour = component_colour(quantities[k]);
    add_panel(out, std::move(panel));
  }
  add_cautions(out, report, run);
  return out;
}
