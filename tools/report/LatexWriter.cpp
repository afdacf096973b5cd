/*
 * Turns the year reports into LaTeX tables, one for each panel, where a panel is a fixed list of
 * quantities with its caption, its label and the lines it may show. report_latex walks the panels
 * and leaves out the bias ones when no year has a bootstrap. For each panel, table() picks one
 * number of decimals from all the years, builds the head, the rows and the notes, and hands them
 * to latex_longtable. Captions and notes go through latex_escape once, while pieces that already
 * hold TeX, such as marks and stacked heads, must stay out of it.
 */
#include "LatexWriter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "LatexTable.h"
#include "ReportCautions.h"
#include "ReportCharts.h"
#include "TextEscaping.h"
#include "ValueText.h"

namespace {

// Decides which notes a table gets and whether a year's shares may be left out; which lines a year
// prints follows from the flags in Panel.
enum class PanelKind { kComponents, kShares, kLevels, kLevelsBias, kComponentsBias };

struct Panel {
  PanelKind kind;
  const char* title;  // the caption's first part
  const char* what;   // the label's first part
  // Both head() and rows() walk this list in order, which keeps the heads over the right cells.
  std::vector<int> quantities;
  // Estimates, errors and interval bounds are multiplied by 100 before they are rounded and
  // printed.
  bool percent;
  // Allows the line of intervals under a year; rows() still drops it for a year where no cell has
  // an interval or a reason for lacking one.
  bool intervals;
  bool bias = false;  // cells show the bootstrap bias and its ratio to the standard error
};

const std::vector<Panel>& panels() {
  // Built once, on the first call. The order here is the order of the tables in the output. The
  // booleans that close an entry are percent, intervals and, where given, bias.
  static const std::vector<Panel> kPanels = {
      {PanelKind::kComponents,
       "Decomposition of the change in mean modelled earnings from the base year",
       "decomposition-components",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       true},
      {PanelKind::kShares,
       "Shares of the total change from the base year (percent)",
       "decomposition-shares",
       {kParticipationShare, kHoursShare, kWageStructureShare, kCompositionShare},
       true,
       true},
      {PanelKind::kLevels,
       "Mean modelled earnings: fitted values and counterfactuals",
       "decomposition-levels",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false},
      {PanelKind::kLevelsBias,
       "Bootstrap bias of the mean modelled earnings",
       "decomposition-levels-bias",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false,
       true},
      {PanelKind::kComponentsBias,
       "Bootstrap bias of the components of the change",
       "decomposition-components-bias",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       false,
       true},
  };
  return kPanels;
}

bool shows(const Panel& panel, int quantity) {
  return std::find(panel.quantities.begin(), panel.quantities.end(), quantity) !=
         panel.quantities.end();
}

// The head of level k (0..4) in the run's chain: the forward chain switches participation first,
// the reverse one (-order 2) the base year's people.
std::string level_head(int k, ChainOrder order) {
  using Lines = std::vector<std::string>;
  static const std::array<Lines, 5> kForward{{{"Fitted", "(r1)"},
                                              {"Base", "participation", "(r2)"},
                                              {"Base", "hours", "(r3)"},
                                              {"Base wage", "structure", "(r4)"},
                                              {"Base year", "fitted", "(r5)"}}};
  static const std::array<Lines, 5> kReverse{{{"Fitted", "(L1)"},
                                              {"Base", "people", "(L2)"},
                                              {"Base wage", "structure", "(L3)"},
                                              {"Base", "hours", "(L4)"},
                                              {"Base year", "fitted", "(L5)"}}};
  // at() throws for a k outside 0 to 4 instead of reading past the array.
  return stacked_head((order == ChainOrder::kReverse ? kReverse : kForward).at(k));
}

std::string column_head(int q, ChainOrder order) {
  // Needs kR1 to kR5 to be consecutive, so that q - kR1 is the level's index from 0 to 4.
  if (q >= kR1 && q <= kR5) return level_head(q - kR1, order);
  // A share has the same head as its component, since the caption already says that the table
  // holds shares.
  switch (q) {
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
    case kHoursDistribution:
      return stacked_head(
          {"Hours", "distribution", "(" + std::string(component_formula(q, order)) + ")"});
    default:
      // This is the only head taken from outside text, so it is escaped here; the others are fixed
      // TeX or plain words.
      return latex_escape(std::string(quantity_label(q)));
  }
}

// The head of a column, with ! when the coverage suite found the quantity unreliable.
std::string marked_head(int q, ChainOrder order) {
  // The mark is added after column_head() has done its escaping, because it is TeX itself.
  return column_head(q, order) + (unreliable_quantity(q) ? "$^{!}$" : "");
}

double shown(double value, bool percent) { return percent ? value * 100.0 : value; }

// Empty text stays empty, so an undefined value leaves a blank cell; a bare pair of dollar signs
// would mean display math to TeX. Math mode also sets a hyphen as a minus sign.
std::string math(const std::string& text) { return text.empty() ? "" : "$" + text + "$"; }

// The shares a year leaves out: one line across the share columns that says why.
std::string left_out_row(const YearReport& year, const Panel& panel, const std::string& first) {
  // first is the finished year cell, flag mark included, and is not escaped again. The span counts
  // the quantities only, so the row fills the table's width together with the year column.
  return first + " & \\multicolumn{" + std::to_string(panel.quantities.size()) +
         "}{c}{\\footnotesize Shares not shown: " + latex_escape(share_left_out(year)) + "} \\\\\n";
}

// Appends up to three lines for each year: estimates, errors in parentheses and intervals in
// brackets. The three strings are built side by side in one pass over the quantities, so each has
// one cell per column even where a cell is blank, and the flags then decide which lines are
// printed.
void rows(std::string& tex, const std::vector<YearReport>& report, const Panel& panel,
          int decimals) {
  for (const YearReport& year : report) {
    std::string estimates = std::to_string(year.year);
    if (year.is_base_year) estimates += " (base)";
    if (year.flagged) estimates += "$^{\\dagger}$";
    // One line replaces the whole block of the year, so no errors or intervals are printed for it.
    if (panel.kind == PanelKind::kShares && !share_shown(year)) {
      tex += left_out_row(year, panel, estimates);
      continue;
    }
    std::string errors;
    std::string intervals;
    bool any_error = false;
    bool any_interval = false;
    for (int q : panel.quantities) {
      const Summary& s = year.quantities[q];
      if (panel.bias) {
        // The bias, and under it its ratio to the standard error, * beyond a quarter.
        estimates += " & " + math(fixed_text(s.bias, decimals));
        const std::string ratio = fixed_text(s.bias_ratio, 2);
        errors += " & " +
                  (ratio.empty() ? "" : math("(" + ratio + ")" + (s.bias_marked() ? "^{*}" : "")));
        any_error = any_error || !ratio.empty();
        // Bias cells never reach the interval code, so any_interval stays false for such a panel.
        continue;
      }
      std::string estimate = fixed_text(shown(s.estimate, panel.percent), decimals);
      // An undefined estimate that counts as reported is printed as nan, to tell it apart from a
      // blank cell. The next line gives n/a priority over it when the year's point estimate is
      // withheld.
      if (std::isnan(s.estimate) && estimate_is_reported(year, q)) estimate = "nan";
      estimates += " & " + (year.point_withheld && std::isnan(s.estimate) ? "n/a" : math(estimate));
      const std::string se = fixed_text(shown(s.se, panel.percent), decimals);
      errors += " & " + (se.empty() ? "" : math("(" + se + ")"));
      any_error = any_error || !se.empty();
      std::string interval;
      // Both bounds must be defined; one alone gives no interval.
      if (!std::isnan(s.ci_low) && !std::isnan(s.ci_high)) {
        interval = math("[" + fixed_text(shown(s.ci_low, panel.percent), decimals) + ", " +
                        fixed_text(shown(s.ci_high, panel.percent), decimals) + "]");
        any_interval = true;
      }
      // The reason counts only when no interval could be built. The cell then shows n.i., and
      // panel_notes() explains it under the table.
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
    // With errors and intervals present, the first two lines end in \\* and the interval line in a
    // plain \\, so a page can break only after the whole block. A year with neither is a single
    // row with a plain ending.
    tex += estimates + (any_error || interval_line ? " \\\\*\n" : " \\\\\n");
    if (any_error) tex += errors + (interval_line ? " \\\\*\n" : " \\\\\n");
    if (interval_line) tex += intervals + " \\\\\n";
    // The extra space separates years that take several lines; years of one line stay close
    // together.
    if (any_error) tex += "\\addlinespace\n";
  }
}

// Ends the row itself, as latex_longtable puts the rule straight after the head.
std::string head(const Panel& panel, ChainOrder order) {
  std::string line = "Year";
  for (int q : panel.quantities) line += " & " + marked_head(q, order);
  return line + " \\\\\n";
}

// What the levels are, in the run's order of the chain.
std::string levels_note(ChainOrder order) {
  if (order == ChainOrder::kReverse) {
    return "L1 is the year's fitted mean earnings and L5 the base year's; L2 takes the base "
           "year's people under the year's hours models and wage coefficients; L3 adds the base "
           "year's wage coefficients; L4 also takes the base year's hours, counting a person only "
           "when the year's hours model also puts the person in work.";
  }
  return "r1 is the year's fitted mean earnings and r5 the base year's; r2 counts a person only "
         "when the base year's hours model also puts the person in work; r3 takes the hours "
         "from the base year's hours model; r4 adds the base year's wage coefficients.";
}

// How the components add up to the total change, in the run's order of the chain.
std::string components_note(ChainOrder order) {
  // chain_sum() is written for use inside a sentence, so its first letter is replaced by a capital
  // to open the note. The text must not be empty and must begin with a t.
  std::string sum = chain_sum(order);
  sum[0] = 'T';
  const bool reverse = order == ChainOrder::kReverse;
  return sum + "; hours distribution " + std::string(component_formula(kHoursDistribution, order)) +
         " = " + (reverse ? "hours + participation." : "participation + hours.");
}

// The notes that apply to this table: what its rows and columns hold, then where its standard
// errors and intervals come from, then its flags.
std::vector<std::string> panel_notes(const std::vector<YearReport>& report,
                                     const RunDescription& run, const Panel& panel,
                                     bool any_bootstrap, bool any_flag) {
  // These are gathered over the whole table, because a note is printed once however many cells it
  // applies to.
  bool base_row = false;
  bool any_interval = false;
  bool any_marked = false;
  for (const YearReport& year : report) {
    base_row = base_row || year.is_base_year;
    for (int q : panel.quantities) {
      any_interval = any_interval || !std::isnan(year.quantities[q].ci_low);
      any_marked = any_marked || year.quantities[q].bias_marked();
    }
  }
  bool any_unreliable = false;
  for (int q : panel.quantities) any_unreliable = any_unreliable || unreliable_quantity(q);
  // Split 2's note names the split wherever the hours columns are shown, marked or not.
  if (run.split == 2 && shows(panel, kHours)) any_unreliable = true;
  // The order of the pushes is the order in print, since latex_longtable joins the notes with
  // spaces into one paragraph. Each note therefore has to be a full sentence with its own full
  // stop.
  std::vector<std::string> notes = warning_notes(run);
  const std::string total(component_formula(kTotalChange, run.order));
  switch (panel.kind) {
    case PanelKind::kLevels:
    case PanelKind::kLevelsBias:
      notes.push_back(levels_note(run.order));
      break;
    case PanelKind::kComponents:
    case PanelKind::kComponentsBias:
      notes.push_back(components_note(run.order));
      break;
    case PanelKind::kShares:
      notes.push_back("Each component as a percentage of the total change " + total +
                      ", shown only for a year whose total change has an interval that excludes "
                      "zero: elsewhere the shares are ratios to a change that may be nil and say "
                      "nothing.");
      break;
  }
  notes.push_back(units_line(run) + ".");
  notes.push_back("Weighting: " + weighting_line(run) + ".");
  if (!pit_line(run).empty()) notes.push_back(pit_line(run) + ".");
  const IntervalNoteParts about = interval_note_parts(run);
  // Parts that do not apply to this run come back empty and are skipped.
  const auto add = [&](const std::string& note) {
    if (!note.empty()) notes.push_back(note);
  };
  // The three branches exclude each other: a bias table explains bias and its marks, a table with
  // bootstrap explains errors and intervals, and one without says that it holds point estimates
  // only.
  if (panel.bias) {
    add(about.bias);
    if (any_marked) notes.push_back("* bias beyond a quarter of the standard error.");
    if (any_unreliable) add(about.unreliable);
  } else if (any_bootstrap) {
    std::string se = "Bootstrap standard errors in parentheses";
    // Brackets are mentioned only if the panel prints intervals and at least one is defined. The
    // levels table has no interval line, so its sentence ends after the standard errors.
    se += panel.intervals && any_interval ? ", " + interval_line(run) + " in brackets." : ".";
    notes.push_back(se);
    if (panel.intervals && any_interval) add(about.kind);
    add(about.errors);
    if (panel.kind != PanelKind::kLevels && any_interval && shows(panel, kParticipation)) {
      add(about.participation);
    }
    if (shows(panel, kHoursDistribution)) add(about.split);
    if (any_unreliable) add(about.unreliable);
    // The note about the base year's row makes sense only if that year is among the rows.
    if (panel.kind == PanelKind::kComponents && base_row) add(about.base_row);
  } else {
    notes.push_back("Point estimates without bootstrap.");
    // The mark is on the hours columns all the same: the estimate carries the split's bias.
    if (any_unreliable) add(about.unreliable);
  }
  // Bias tables never print n/a, so they do not need it explained.
  if (!panel.bias) {
    bool withheld = false;
    for (const YearReport& year : report) withheld = withheld || year.point_withheld;
    if (withheld)
      notes.push_back("n/a: no point estimate (the mean of the replications is not one).");
  }
  if (!withheld_intervals_line(report, run).empty()) {
    notes.push_back(minimums_note(run));
    if (panel.intervals) {
      std::string why;
      for (const YearReport& year : report) {
        // Such a year has one line that already gives its reason, and no n.i. cell to explain.
        if (panel.kind == PanelKind::kShares && !share_shown(year)) continue;
        for (int q : panel.quantities) {
          const std::string& note = year.interval_notes[static_cast<std::size_t>(q)];
          // Only the first column without an interval is quoted for each year, and the break then
          // moves on to the next year. Two years give "1995: reason; 2000: reason".
          if (note.empty() || !std::isnan(year.quantities[q].ci_low)) continue;
          why += (why.empty() ? "" : "; ") + std::to_string(year.year) + ": " + note;
          break;
        }
      }
      if (!why.empty()) notes.push_back("n.i.: no interval (" + why + ").");
    }
  }
  // Everything gathered so far is plain text and is escaped here in one go. The flag note is added
  // afterwards because it holds TeX, and escaping would print its dagger as source.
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
  // One number of decimals serves the whole table, so its columns can be compared. Values are
  // scaled before they are collected: a share's error of 0.034 counts as 3.4, which leads to one
  // decimal and not three.
  std::vector<double> errors;
  std::vector<double> estimates;
  for (const YearReport& year : report) {
    for (int q : panel.quantities) {
      const Summary& s = year.quantities[q];
      // table_decimals() takes a logarithm, so zero, infinite and undefined errors must be kept
      // out.
      if (std::isfinite(s.se) && s.se > 0) errors.push_back(shown(s.se, panel.percent));
      if (std::isfinite(s.estimate)) estimates.push_back(shown(s.estimate, panel.percent));
    }
  }
  const int decimals = table_decimals(errors, estimates);
  const int columns = static_cast<int>(panel.quantities.size()) + 1;

  LatexTable t;
  // The year column is set to the left and the others to the right; six quantities give lrrrrrr
  // and a count of 7.
  t.columns = "l" + std::string(static_cast<std::size_t>(columns - 1), 'r');
  t.column_count = columns;
  t.short_caption = latex_escape(panel.title);
  t.caption = latex_escape(std::string(panel.title) + ": " + subject_line(run, report));
  t.label = latex_label(panel.what, run);
  t.head = head(panel, run.order);
  rows(t.body, report, panel, decimals);
  t.notes = panel_notes(report, run, panel, any_bootstrap, any_flag);
  tex += latex_longtable(t);
}

}  // namespace

// Keeps two significant digits of the median standard error, or three of the largest estimate when
// there are no errors. A median of 0.034 has a logarithm with floor -2, which gives 3 decimals; a
// largest estimate of 3.4 gives 2. The errors must be positive and finite. They are taken by value
// because they are sorted here.
int table_decimals(std::vector<double> standard_errors, const std::vector<double>& estimates) {
  int decimals = 2;
  if (!standard_errors.empty()) {
    std::sort(standard_errors.begin(), standard_errors.end());
    // With an even count this is the upper of the two middle values.
    const double median = standard_errors[standard_errors.size() / 2];
    decimals = 1 - static_cast<int>(std::floor(std::log10(median)));
  } else {
    double largest = 0.0;
    for (double v : estimates) largest = std::max(largest, std::fabs(v));
    // If all estimates are zero or there are none, the default of 2 stands, as zero has no
    // logarithm.
    if (largest > 0.0) decimals = 2 - static_cast<int>(std::floor(std::log10(largest)));
  }
  // A median of 250 would give -1 and becomes 0; one of 0.0004 would give 5 and becomes 4.
  return std::clamp(decimals, 0, 4);
}

// Must run once only on a text: a second pass would escape the backslashes that the first one
// added.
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
        // The empty braces end the command name, so that a letter or a space after it is kept as
        // text.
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
        // An en dash takes three bytes in UTF-8. All three are replaced by TeX's two hyphens; i
        // moves on by 2 here and by 1 in the loop. Other bytes pass through unchanged.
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
    // Without replications there is no bias to show, so these tables would be empty.
    if (panel.bias && !any_bootstrap) continue;
    tex += "\n";
    table(tex, report, run, panel, any_bootstrap, any_flag);
  }
  return tex;
}
