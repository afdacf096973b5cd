#include "LatexWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "ReportCautions.h"
#include "TextEscaping.h"
#include "ValueText.h"

namespace {

struct Panel {
  const char* title;  // caption's first sentence
  const char* label;
  std::vector<int> quantities;
  bool percent;
  bool intervals;
  bool bias = false;  // cells show the bootstrap bias and its ratio to the standard error
};

const std::vector<Panel>& panels() {
  static const std::vector<Panel> kPanels = {
      {"Decomposition of the change in mean modelled earnings from the base year",
       "tab:decomposition-components",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       true},
      {"Shares of the total change from the base year (percent)",
       "tab:decomposition-shares",
       {kParticipationShare, kHoursShare, kWageStructureShare, kCompositionShare},
       true,
       true},
      {"Mean modelled earnings: fitted values and counterfactuals",
       "tab:decomposition-levels",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false},
      {"Bootstrap bias of the levels (mean of the replications minus the estimate)",
       "tab:decomposition-levels-bias",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false,
       true},
      {"Bootstrap bias of the components (mean of the replications minus the estimate)",
       "tab:decomposition-components-bias",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       false,
       true},
  };
  return kPanels;
}

std::string column_head(int q) {
  switch (q) {
    case kR1:
      return "r1";
    case kR2:
      return "r2";
    case kR3:
      return "r3";
    case kR4:
      return "r4";
    case kR5:
      return "r5";
    case kParticipationShare:
      return "Participation";
    case kHoursShare:
      return "Hours";
    case kWageStructureShare:
    case kWageStructure:
      return "\\begin{tabular}[b]{@{}c@{}}Wage\\\\structure\\end{tabular}";
    case kCompositionShare:
      return "Composition";
    case kTotalChange:
      return "\\begin{tabular}[b]{@{}c@{}}Total\\\\change\\end{tabular}";
    case kHoursDistribution:
      return "\\begin{tabular}[b]{@{}c@{}}Hours\\\\distribution\\end{tabular}";
    default:
      return latex_escape(std::string(quantity_label(q)));
  }
}

// The head of a column, with ! when the coverage suite found the quantity unreliable.
std::string marked_head(int q) { return column_head(q) + (unreliable_quantity(q) ? "$^{!}$" : ""); }

std::string fixed(double value, int decimals) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return non_finite_text(value);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // "-0.00" is a zero.
  if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-') text.erase(0, 1);
  return text;
}

double shown(double value, bool percent) { return percent ? value * 100.0 : value; }

std::string math(const std::string& text) { return text.empty() ? "" : "$" + text + "$"; }

void rows(std::string& tex, const std::vector<YearReport>& report, const Panel& panel,
          int decimals) {
  for (const YearReport& year : report) {
    std::string estimates = std::to_string(year.year);
    if (year.is_base_year) estimates += " (base)";
    if (year.flagged) estimates += "$^{\\dagger}$";
    std::string errors;
    std::string intervals;
    bool any_error = false;
    bool any_interval = false;
    for (int q : panel.quantities) {
      const Summary& s = year.quantities[q];
      if (panel.bias) {
        // The bias, and under it its ratio to the standard error, * beyond a quarter.
        estimates += " & " + math(fixed(s.bias, decimals));
        const std::string ratio = fixed(s.bias_ratio, 2);
        errors += " & " +
                  (ratio.empty() ? "" : math("(" + ratio + ")" + (s.bias_marked() ? "^{*}" : "")));
        any_error = any_error || !ratio.empty();
        continue;
      }
      std::string estimate = fixed(shown(s.estimate, panel.percent), decimals);
      if (std::isnan(s.estimate) && estimate_is_reported(year, q)) estimate = "nan";
      estimates += " & " + (year.point_withheld && std::isnan(s.estimate) ? "n/a" : math(estimate));
      const std::string se = fixed(shown(s.se, panel.percent), decimals);
      errors += " & " + (se.empty() ? "" : math("(" + se + ")"));
      any_error = any_error || !se.empty();
      std::string interval;
      if (!std::isnan(s.ci_low) && !std::isnan(s.ci_high)) {
        interval = math("[" + fixed(shown(s.ci_low, panel.percent), decimals) + ", " +
                        fixed(shown(s.ci_high, panel.percent), decimals) + "]");
        any_interval = true;
      }
      const std::string& why = year.interval_notes[static_cast<std::size_t>(q)];
      if (interval.empty() && !why.empty()) {
        interval = latex_escape(why);
        any_interval = true;
      }
      intervals += " & " + (interval.empty() ? "" : "{\\footnotesize " + interval + "}");
    }
    tex += estimates + " \\\\\n";
    if (any_error) tex += errors + " \\\\\n";
    if (panel.intervals && any_interval) tex += intervals + " \\\\\n";
    if (any_error) tex += "\\addlinespace\n";
  }
}

std::string head(const Panel& panel) {
  std::string line = "Year";
  for (int q : panel.quantities) line += " & " + marked_head(q);
  return "\\toprule\n" + line + " \\\\\n\\midrule\n";
}

void table(std::string& tex, const std::vector<YearReport>& report, const RunDescription& run,
           const Panel& panel, bool any_bootstrap, bool any_flag) {
  std::vector<double> errors;
  std::vector<double> estimates;
  for (const YearReport& year : report) {
    for (int q : panel.quantities) {
      const Summary& s = year.quantities[q];
      if (std::isfinite(s.se) && s.se > 0) errors.push_back(shown(s.se, panel.percent));
      if (std::isfinite(s.estimate)) estimates.push_back(shown(s.estimate, panel.percent));
    }
  }
  const int decimals = table_decimals(errors, estimates);
  const int columns = static_cast<int>(panel.quantities.size()) + 1;
  const std::string subject = latex_escape(subject_line(run, report));
  std::string warnings;
  for (const std::string& w : run.warnings) warnings += "Warning: " + latex_escape(w) + ". ";

  tex += "\\begin{longtable}{l" + std::string(static_cast<std::size_t>(columns - 1), 'r') + "}\n";
  tex += "\\caption[" + latex_escape(panel.title) + "]{" + latex_escape(panel.title) + ". " +
         subject + ". " + warnings + latex_escape(units_line(run)) +
         ". Weighting: " + latex_escape(weighting_line(run)) +
         (pit_line(run).empty() ? "" : ". " + latex_escape(pit_line(run))) + ".}\\label{" +
         panel.label + "}\\\\\n";
  tex += head(panel) + "\\endfirsthead\n";
  tex += head(panel) + "\\endhead\n";
  tex += "\\bottomrule\n\\endfoot\n";
  rows(tex, report, panel, decimals);
  tex += "\\end{longtable}\n";

  std::string notes = pit_line(run).empty() ? "" : pit_line(run) + ". ";
  if (any_bootstrap) {
    notes += "Bootstrap standard errors in parentheses";
    notes += panel.intervals ? ", " + interval_line(run) + " in brackets." : ".";
    for (const std::string& note : interval_notes(run)) notes += " " + note;
  } else {
    notes += "Point estimates without bootstrap.";
  }
  bool withheld = false;
  for (const YearReport& year : report) withheld = withheld || year.point_withheld;
  if (withheld) notes += " n/a: no point estimate (the mean of the replications is not one).";
  if (!withheld_intervals_line(report).empty()) notes += " " + minimums_note();
  std::string escaped = latex_escape(notes);
  if (any_flag) {
    escaped +=
        " $^{\\dagger}$ The run record flags a fit of the year (not strongly converged, or "
        "a singular regression).";
  }
  tex += "\\begin{center}\n\\begin{minipage}{0.92\\linewidth}\n\\footnotesize\\emph{Notes:} " +
         escaped + "\n\\end{minipage}\n\\end{center}\n";
}

}  // namespace

int table_decimals(std::vector<double> standard_errors, const std::vector<double>& estimates) {
  int decimals = 2;
  if (!standard_errors.empty()) {
    std::sort(standard_errors.begin(), standard_errors.end());
    const double median = standard_errors[standard_errors.size() / 2];
    decimals = 1 - static_cast<int>(std::floor(std::log10(median)));
  } else {
    double largest = 0.0;
    for (double v : estimates) largest = std::max(largest, std::fabs(v));
    if (largest > 0.0) decimals = 2 - static_cast<int>(std::floor(std::log10(largest)));
  }
  return std::clamp(decimals, 0, 4);
}

std::string latex_escape(const std::string& raw) {
  const std::string text = sanitise_text(raw);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    switch (c) {
      case '&':
      case '%':
      case '$':
      case '#':
      case '_':
      case '{':
      case '}':
        out += '\\';
        out += c;
        break;
      case '~':
        out += "\\textasciitilde{}";
        break;
      case '^':
        out += "\\textasciicircum{}";
        break;
      case '\\':
        out += "\\textbackslash{}";
        break;
      case '<':
        out += "\\textless{}";
        break;
      case '>':
        out += "\\textgreater{}";
        break;
      case '|':
        out += "\\textbar{}";
        break;
      default:
        if (text.compare(i, 3, "\u2013") == 0) {
          out += "--";
          i += 2;
        } else {
          out += c;
        }
    }
  }
  return out;
}

std::string report_latex(const std::vector<YearReport>& report, const RunDescription& run) {
  bool any_bootstrap = false;
  bool any_flag = false;
  for (const YearReport& year : report) {
    any_bootstrap = any_bootstrap || year.has_bootstrap;
    any_flag = any_flag || year.flagged;
  }
  std::string tex =
      "% Written by earndecomp-report: " + latex_escape(subject_line(run, report)) + ", " +
      interval_line(run) +
      ".\n% Tables for \\input; the document needs \\usepackage{booktabs,longtable}.\n";
  for (const Panel& panel : panels()) {
    if (panel.bias && !any_bootstrap) continue;
    tex += "\n";
    table(tex, report, run, panel, any_bootstrap, any_flag);
  }
  return tex;
}
