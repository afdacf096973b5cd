/*
 * Writes the whole report as one Markdown text: facts about the run, then tables of levels,
 * components and shares, then bootstrap bias if there is any, and notes at the end. Each table is
 * a call to header() followed by one row for each year, built from year_cell(), a loop over
 * consecutive quantities and, except for bias, flag_cell(). The heads are written out by hand
 * while the cells follow the numbering of the quantities, so the two must be changed together.
 * Unlike the LaTeX tables, a cell here holds the estimate, error, interval and any reason for a
 * gap on one line.
 */
#include "MarkdownWriter.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "ComparisonWording.h"
#include "ReportCautions.h"
#include "ReportCharts.h"
#include "TextEscaping.h"
#include "ValueText.h"

namespace {

// A value with 6 significant digits, or a share as a percentage with one decimal; an infinity
// as itself, nan as nothing (undefined).
std::string number(double value, bool percent) {
  // The infinity test comes first so that an infinite share is not printed with a percent sign. A
  // share of 0.1234 becomes 12.3%.
  if (!percent || std::isinf(value)) return significant_text(value);
  if (std::isnan(value)) return "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", value * 100.0);
  return buffer;
}

// "est (se) [lo, hi]", leaving out the parts that are undefined.
std::string cell(const YearReport& year, int q, bool with_interval, bool percent = false) {
  const Summary& s = year.quantities[q];
  std::string text =
      std::isnan(s.estimate) && estimate_is_reported(year, q) ? "nan" : number(s.estimate, percent);
  // Comes after the line above so that a withheld point estimate replaces nan or a blank.
  if (year.point_withheld && std::isnan(s.estimate)) text = "no point estimate";
  // A negative count ends the cell at the estimate: no error, interval or reason is added.
  if (s.replications < 0) return text;
  if (!std::isnan(s.se)) text += " (" + number(s.se, percent) + ")";
  if (with_interval && !std::isnan(s.ci_low) && !std::isnan(s.ci_high)) {
    text += " [" + number(s.ci_low, percent) + ", " + number(s.ci_high, percent) + "]";
  }
  const std::size_t k = static_cast<std::size_t>(q);
  // A reason for a missing standard error goes before one for a missing interval, so a cell shows
  // one reason at most. Without intervals only the first kind can appear.
  const std::string& why =
      with_interval && year.se_notes[k].empty() ? year.interval_notes[k] : year.se_notes[k];
  if (!why.empty()) text += " *" + why + "*";
  return text;
}

// Says how many replications were used and why the others were not. With 1000 asked for, 990 read,
// 3 nan and 1 inf, and replications_left_out() giving 4, the cell reads "986 of 1000 (990 done, 3
// nan, 1 inf left out)".
std::string replications(const YearReport& year) {
  if (!year.has_bootstrap) return "";
  // "k of R" against the replications asked for, when the record gives them.
  const int of = year.replications_asked > 0 ? year.replications_asked : year.replications_read;
  std::string text = std::to_string(year.replications_read - year.replications_left_out()) +
                     " of " + std::to_string(of);
  std::string left_out;
  // Only a run that is short of the number asked for needs this; when that number is unknown, of
  // equals the count read and nothing is added.
  if (year.replications_read < of) left_out = std::to_string(year.replications_read) + " done";
  std::string dropped;
  if (year.left_out_nan > 0) dropped = std::to_string(year.left_out_nan) + " nan";
  if (year.left_out_inf > 0) {
    dropped += (dropped.empty() ? "" : ", ") + std::to_string(year.left_out_inf) + " inf";
  }
  if (!dropped.empty()) dropped += " left out";
  if (!left_out.empty() && !dropped.empty()) left_out += ", ";
  left_out += dropped;
  if (!left_out.empty()) text += " (" + left_out + ")";
  return text;
}

// Writes the head row and the alignment row, with the first column to the left, the others to the
// right and the flag in the centre. flag_column must match what the rows pass to flag_cell(), or
// the rows and the head differ in length.
void header(std::string& md, std::initializer_list<std::string> columns, bool flag_column) {
  md += "|";
  for (const std::string& c : columns) md += " " + c + " |";
  if (flag_column) md += " Flag |";
  md += "\n|";
  for (std::size_t k = 0; k < columns.size(); ++k) md += k == 0 ? ":---|" : "---:|";
  if (flag_column) md += ":---:|";
  md += "\n";
}

// A column head, marked when the coverage suite found the quantity unreliable.
std::string head(int q, const char* text) {
  return std::string(text) + (unreliable_quantity(q) ? " !" : "");
}

// "bias (bias / se)", marked * beyond a quarter of the standard error; empty without draws.
std::string bias_cell(const YearReport& year, int q) {
  const Summary& s = year.quantities[q];
  if (std::isnan(s.bias)) return "";
  std::string text = number(s.bias, false);
  // A bias can be defined while its ratio is not; the parentheses are then left out.
  if (!std::isnan(s.bias_ratio)) text += " (" + number(s.bias_ratio, false) + ")";
  if (s.bias_marked()) text += " *";
  return text;
}

// Opens the row and closes its first cell, so each later cell adds only its text and a closing
// bar.
std::string year_cell(const YearReport& year) {
  return "| " + std::to_string(year.year) + (year.is_base_year ? " (base)" : "") + " |";
}

std::string flag_cell(const YearReport& year, bool flag_column) {
  if (!flag_column) return "";
  // A year without a flag still gets an empty cell, which keeps the row as long as the head.
  return year.flagged ? " flagged |" : " |";
}

}  // namespace

std::string report_markdown(const std::vector<YearReport>& report, const RunDescription& run) {
  bool any_bootstrap = false;
  bool any_flag = false;
  for (const YearReport& year : report) {
    any_bootstrap = any_bootstrap || year.has_bootstrap;
    any_flag = any_flag || year.flagged;
  }
  // The flag column depends on whether a run record was found, not on whether a year is flagged:
  // an empty column then means checked, and no column means that nothing could be checked.
  const bool flags = !run.records.empty();

  std::string md = "# Decomposition of the change in mean modelled earnings from the base year\n\n";
  md += "**" + subject_line(run, report) + "**\n\n";
  md += markdown_warning_lines(run);
  if (is_gap(run)) md += "- " + markdown_text(gap_line(run)) + "\n";
  md += "- Weighting: " + markdown_text(weighting_line(run)) + "\n";
  md += "- " + markdown_text(units_line(run)) + "\n";
  if (!pit_line(run).empty()) md += "- " + markdown_text(pit_line(run)) + "\n";
  md += "- Intervals: " + interval_line(run) + " (`--interval " +
        std::string(interval_name(run.interval)) + "`)" +
        (any_bootstrap ? "" : "; no bootstrap files, so none are shown") + "\n";
  if (flags) {
    md += "- Run record:";
    for (const std::string& record : run.records) md += " " + markdown_code(record);
    if (!run.program_version.empty()) md += ", earndecomp " + markdown_text(run.program_version);
    if (!run.status.empty()) md += ", " + markdown_text(run.status);
    md += "\n";
    if (!run.pooled_records.empty()) {
      md += "- Pooled with the replications of:";
      for (const std::string& record : run.pooled_records) md += " " + markdown_code(record);
      md += "\n";
    }
  } else {
    md += "- Run record: none found, so no year's fits could be checked\n";
  }
  md += "\n";
  if (any_bootstrap) {
    md += "Bootstrap standard errors in parentheses, " + interval_line(run) +
          " in brackets (see the notes at the end).\n\n";
  }

  md += "## Levels\n\n";
  const auto level = [&run](int k) { return std::string(level_label(k, run.order)); };
  // Level names depend on the order of the chain, so they are looked up for this run.
  const std::array<std::string, 5> levels{level(0), level(1), level(2), level(3), level(4)};
  header(md,
         {"Year", levels[0].c_str(), levels[1].c_str(), levels[2].c_str(), levels[3].c_str(),
          levels[4].c_str(), "Replications used"},
         flags);
  for (const YearReport& year : report) {
    md += year_cell(year);
    // Intervals are switched off for levels, so a cell has the estimate, its error and perhaps a
    // reason.
    for (int q = kR1; q <= kR5; ++q) md += " " + cell(year, q, false) + " |";
    md += " " + replications(year) + " |" + flag_cell(year, flags) + "\n";
  }

  md += "\n## Components of the total change " +
        std::string(component_formula(kTotalChange, run.order)) + "\n\n";
  header(md,
         {"Year", "Total change", "Participation", head(kHours, "Hours"), "Wage structure",
          "Composition",
          "Hours distribution (" + std::string(component_formula(kHoursDistribution, run.order)) +
              ")"},
         flags);
  for (const YearReport& year : report) {
    md += year_cell(year);
    // The quantities from kTotalChange to kComposition must follow the order of the heads above.
    // The hours distribution lies outside that range and is added after the loop.
    for (int q = kTotalChange; q <= kComposition; ++q) md += " " + cell(year, q, true) + " |";
    md += " " + cell(year, kHoursDistribution, true) + " |";
    md += flag_cell(year, flags) + "\n";
  }

  md += "\n## Shares of the total change\n\n";
  header(md, {"Year", "Participation", head(kHoursShare, "Hours"), "Wage structure", "Composition"},
         flags);
  for (const YearReport& year : report) {
    md += year_cell(year);
    // A share of a total change that may be nil says nothing: each cell says why it is empty.
    const std::string left_out = share_left_out(year);
    // The reason is repeated in all four cells, as a Markdown table cannot join columns.
    for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
      md += " " + (left_out.empty() ? cell(year, q, true, true) : "not shown: " + left_out) + " |";
    }
    md += flag_cell(year, flags) + "\n";
  }

  if (any_bootstrap) {
    md +=
        "\n## Bootstrap bias\n\nMean of the replications minus the estimate, with its ratio to "
        "the standard error in parentheses; * where the bias exceeds a quarter of the standard "
        "error.\n\n";
    const auto name = [&run](int k) { return std::string(level_name(k, run.order)); };
    header(md,
           {"Year", name(0), name(1), name(2), name(3), name(4), "Total change", "Participation",
            head(kHours, "Hours"), "Wage structure", "Composition", "Hours distribution"},
           false);
    for (const YearReport& year : report) {
      md += year_cell(year);
      // The range covers the five levels and then the five components, ten cells under the ten
      // heads between the year and the hours distribution. It needs kTotalChange to come straight
      // after kR5.
      for (int q = kR1; q <= kComposition; ++q) md += " " + bias_cell(year, q) + " |";
      md += " " + bias_cell(year, kHoursDistribution) + " |\n";
    }
  }

  md += "\n## Notes\n\n";
  if (!pit_line(run).empty()) md += "- " + pit_line(run) + ".\n";
  if (any_bootstrap) {
    for (const std::string& note : interval_notes(run)) md += "- " + note + "\n";
  } else {
    md +=
        "- No bootstrap files were given: estimates only, without standard errors or "
        "intervals.\n";
    // The hours columns are marked all the same: the estimate carries the split's bias.
    md += "- " + unreliable_note(run) + "\n";
  }
  for (const YearReport& year : report) {
    std::string marked;
    // Goes over every quantity, shares included, and so can list some that the bias table does not
    // show.
    for (int q = 0; q < kQuantityCount; ++q) {
      if (!year.quantities[q].bias_marked()) continue;
      // A level by its name in the run's chain (L4 in the reverse one), the rest as in the CSV.
      const std::string_view name = q <= kR5 ? level_name(q - kR1, run.order) : quantity_name(q);
      marked += (marked.empty() ? "" : ", ") + std::string(name) + " (" +
                number(year.quantities[q].bias_ratio, false) + ")";
    }
    if (!marked.empty()) {
      md += "- " + std::to_string(year.year) +
            ": bootstrap bias beyond a quarter of the standard error (bias / se): " + marked +
            ".\n";
    }
  }
  if (!withheld_intervals_line(report, run).empty()) md += "- " + minimums_note(run) + "\n";
  if (any_flag) {
    md +=
        "- Flagged years (a fit that did not converge strongly, or a singular regression, "
        "says the run record):\n";
    for (const YearReport& year : report) {
      if (!year.flagged) continue;
      md += "  - " + std::to_string(year.year) + ":";
      // A year can be flagged without a text that says why; the line then still says something.
      if (year.flags.empty()) md += " flagged";
      for (std::size_t k = 0; k < year.flags.size(); ++k) {
        md += (k == 0 ? " " : "; ") + markdown_text(year.flags[k]);
      }
      md += "\n";
    }
  } else if (flags) {
    md +=
        "- The run record flags no year: every fit converged strongly and no regression was "
        "singular.\n";
  }
  for (const YearReport& year : report) {
    // Years without such replications get no line, and the total is given only when it is known.
    if (year.flagged_replications == 0) continue;
    md += "- " + std::to_string(year.year) + ": " + std::to_string(year.flagged_replications) +
          (year.recorded_replications > 0 ? " of " + std::to_string(year.recorded_replications)
                                          : std::string()) +
          " bootstrap replications had a fit that did not converge strongly or a singular "
          "regression (run record).\n";
  }
  return md;
}
