#include "LatexWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "LatexTable.h"
#include "ReportCautions.h"
#include "TextEscaping.h"
#include "ValueText.h"

namespace {

enum class PanelKind { kComponents, kShares, kLevels };

struct Panel {
  PanelKind kind;
  const char* title;  // the caption's first part
  const char* what;   // the label's first part
  int first;          // quantities first..last
  int last;
  bool percent;
  bool intervals;
};

constexpr Panel kPanels[] = {
    {PanelKind::kComponents,
     "Decomposition of the change in mean modelled earnings from the base year",
     "decomposition-components", kTotalChange, kComposition, false, true},
    {PanelKind::kShares, "Shares of the total change from the base year (percent)",
     "decomposition-shares", kParticipationShare, kCompositionShare, true, true},
    {PanelKind::kLevels, "Mean modelled earnings: fitted values and counterfactuals",
     "decomposition-levels", kR1, kR5, false, false},
};

std::string column_head(int q) {
  switch (q) {
    case kR1:
      return stacked_head({"Fitted", "(r1)"});
    case kR2:
      return stacked_head({"Base", "participation", "(r2)"});
    case kR3:
      return stacked_head({"Base", "hours", "(r3)"});
    case kR4:
      return stacked_head({"Base wage", "structure", "(r4)"});
    case kR5:
      return stacked_head({"Base year", "fitted", "(r5)"});
    case kParticipationShare:
    case kParticipation:
      return "Participation";
    case kHoursShare:
    case kHours:
      return "Hours";
    case kWageStructureShare:
    case kWageStructure:
      return stacked_head({"Wage", "structure"});
    case kCompositionShare:
    case kComposition:
      return "Composition";
    case kTotalChange:
      return stacked_head({"Total", "change"});
    default:
      return latex_escape(std::string(quantity_label(q)));
  }
}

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
    for (int q = panel.first; q <= panel.last; ++q) {
      const Summary& s = year.quantities[q];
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
        // The reason is in the notes: a sentence per cell would make the table pages wide.
        interval = "n.i.";
        any_interval = true;
      }
      intervals += " & " + (interval.empty() ? "" : "{\\footnotesize " + interval + "}");
    }
    // A year's lines stay on one page: \\* allows no break after the row.
    const bool interval_line = panel.intervals && any_interval;
    tex += estimates + (any_error || interval_line ? " \\\\*\n" : " \\\\\n");
    if (any_error) tex += errors + (interval_line ? " \\\\*\n" : " \\\\\n");
    if (interval_line) tex += intervals + " \\\\\n";
    if (any_error) tex += "\\addlinespace\n";
  }
}

std::string head(const Panel& panel) {
  std::string line = "Year";
  for (int q = panel.first; q <= panel.last; ++q) line += " & " + column_head(q);
  return line + " \\\\\n";
}

// The notes that apply to this table: what its rows and columns hold, then where its standard
// errors and intervals come from, then its flags.
std::vector<std::string> panel_notes(const std::vector<YearReport>& report,
                                     const RunDescription& run, const Panel& panel,
                                     bool any_bootstrap, bool any_flag) {
  bool base_row = false;
  bool any_interval = false;
  for (const YearReport& year : report) {
    base_row = base_row || year.is_base_year;
    for (int q = panel.first; q <= panel.last; ++q) {
      any_interval = any_interval || !std::isnan(year.quantities[q].ci_low);
    }
  }
  std::vector<std::string> notes;
  for (const std::string& w : run.warnings) notes.push_back("Warning: " + w + ".");
  switch (panel.kind) {
    case PanelKind::kLevels:
      notes.push_back(
          "r1 is the year's fitted mean earnings and r5 the base year's; r2 counts a person only "
          "when the base year's hours model also puts the person in work; r3 takes the hours "
          "from the base year's hours model; r4 adds the base year's wage coefficients.");
      break;
    case PanelKind::kComponents:
      notes.push_back(
          "Total change r1 - r5 = participation (r1 - r2) + hours (r2 - r3) + wage structure "
          "(r3 - r4) + composition (r4 - r5).");
      break;
    case PanelKind::kShares:
      notes.push_back("Each component as a percentage of the total change r1 - r5.");
      break;
  }
  notes.push_back(units_line(run) + ".");
  notes.push_back("Weighting: " + weighting_line(run) + ".");
  if (!pit_line(run).empty()) notes.push_back(pit_line(run) + ".");
  if (any_bootstrap) {
    std::string se = "Bootstrap standard errors in parentheses";
    se += panel.intervals && any_interval ? ", " + interval_line(run) + " in brackets." : ".";
    notes.push_back(se);
    const std::vector<std::string> about = interval_notes(run);
    // interval_notes: the kind of interval, the standard errors, the participation component's
    // shift, the base year's row.
    if (panel.intervals && any_interval && !about.empty()) notes.push_back(about[0]);
    if (about.size() > 1) notes.push_back(about[1]);
    if (panel.kind != PanelKind::kLevels && any_interval && about.size() > 2) {
      notes.push_back(about[2]);
    }
    if (panel.kind != PanelKind::kLevels && base_row && about.size() > 3) {
      notes.push_back(about[3]);
    }
  } else {
    notes.push_back("Point estimates without bootstrap.");
  }
  bool withheld = false;
  for (const YearReport& year : report) withheld = withheld || year.point_withheld;
  if (withheld)
    notes.push_back("n/a: no point estimate (the mean of the replications is not one).");
  if (!withheld_intervals_line(report).empty()) {
    notes.push_back(minimums_note());
    if (panel.intervals) {
      std::string why;
      for (const YearReport& year : report) {
        for (int q = panel.first; q <= panel.last; ++q) {
          const std::string& note = year.interval_notes[static_cast<std::size_t>(q)];
          if (note.empty() || !std::isnan(year.quantities[q].ci_low)) continue;
          why += (why.empty() ? "" : "; ") + std::to_string(year.year) + ": " + note;
          break;
        }
      }
      if (!why.empty()) notes.push_back("n.i.: no interval (" + why + ").");
    }
  }
  for (std::string& note : notes) note = latex_escape(note);
  if (any_flag) {
    notes.push_back(
        "$^{\\dagger}$ The run record flags a fit of the year (not strongly converged, or a "
        "singular regression).");
  }
  return notes;
}

void table(std::string& tex, const std::vector<YearReport>& report, const RunDescription& run,
           const Panel& panel, bool any_bootstrap, bool any_flag) {
  std::vector<double> errors;
  std::vector<double> estimates;
  for (const YearReport& year : report) {
    for (int q = panel.first; q <= panel.last; ++q) {
      const Summary& s = year.quantities[q];
      if (std::isfinite(s.se) && s.se > 0) errors.push_back(shown(s.se, panel.percent));
      if (std::isfinite(s.estimate)) estimates.push_back(shown(s.estimate, panel.percent));
    }
  }
  const int decimals = table_decimals(errors, estimates);
  const int columns = panel.last - panel.first + 2;

  LatexTable t;
  t.columns = "l" + std::string(static_cast<std::size_t>(columns - 1), 'r');
  t.column_count = columns;
  t.short_caption = latex_escape(panel.title);
  t.caption = latex_escape(std::string(panel.title) + ": " + subject_line(run, report));
  t.label = latex_label(panel.what, run);
  t.head = head(panel);
  rows(t.body, report, panel, decimals);
  t.notes = panel_notes(report, run, panel, any_bootstrap, any_flag);
  tex += latex_longtable(t);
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
  for (const Panel& panel : kPanels) {
    tex += "\n";
    table(tex, report, run, panel, any_bootstrap, any_flag);
  }
  return tex;
}
