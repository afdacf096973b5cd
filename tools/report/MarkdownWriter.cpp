#include "MarkdownWriter.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>

namespace {

// A value with 6 significant digits, or a share as a percentage with one decimal.
std::string number(double value, bool percent) {
  if (!std::isfinite(value)) return "";
  char buffer[64];
  if (percent) {
    std::snprintf(buffer, sizeof buffer, "%.1f%%", value * 100.0);
  } else {
    std::snprintf(buffer, sizeof buffer, "%.6g", value);
  }
  return buffer;
}

// "est (se) [lo, hi]", leaving out the parts that are undefined.
std::string cell(const Summary& s, bool with_interval, bool percent = false) {
  std::string text = number(s.estimate, percent);
  if (s.replications < 0) return text;
  if (std::isfinite(s.se)) text += " (" + number(s.se, percent) + ")";
  if (with_interval && std::isfinite(s.ci_low) && std::isfinite(s.ci_high)) {
    text += " [" + number(s.ci_low, percent) + ", " + number(s.ci_high, percent) + "]";
  }
  return text;
}

std::string replications(const YearReport& year) {
  if (!year.has_bootstrap) return "";
  std::string text = std::to_string(year.replications_read - year.replications_left_out) + " of " +
                     std::to_string(year.replications_read);
  if (year.replications_left_out > 0) {
    text += " (" + std::to_string(year.replications_left_out) + " nan left out)";
  }
  return text;
}

void header(std::string& md, std::initializer_list<const char*> columns) {
  md += "|";
  for (const char* c : columns) md += std::string(" ") + c + " |";
  md += "\n|";
  for (std::size_t k = 0; k < columns.size(); ++k) md += k == 0 ? ":---|" : "---:|";
  md += "\n";
}

}  // namespace

std::string report_markdown(const std::vector<YearReport>& report) {
  bool any_bootstrap = false;
  for (const YearReport& year : report) any_bootstrap = any_bootstrap || year.has_bootstrap;

  std::string md = "# Decomposition of the change in mean modelled earnings from the base year\n\n";
  if (any_bootstrap) {
    md += "Bootstrap standard errors in parentheses, 95% percentile intervals in brackets.\n\n";
  }

  md += "## Levels\n\n";
  header(md, {"Year", "r1 year fitted", "r2 base participation", "r3 base hours",
              "r4 base wage structure", "r5 base year fitted", "Replications used"});
  for (const YearReport& year : report) {
    md += "| " + std::to_string(year.year) + " |";
    for (int q = kR1; q <= kR5; ++q) md += " " + cell(year.quantities[q], false) + " |";
    md += " " + replications(year) + " |\n";
  }

  md += "\n## Components of the total change r1 - r5\n\n";
  header(md, {"Year", "Total change", "Participation", "Hours", "Wage structure", "Composition"});
  for (const YearReport& year : report) {
    md += "| " + std::to_string(year.year) + " |";
    for (int q = kTotalChange; q <= kComposition; ++q) {
      md += " " + cell(year.quantities[q], true) + " |";
    }
    md += "\n";
  }

  md += "\n## Shares of the total change\n\n";
  header(md, {"Year", "Participation", "Hours", "Wage structure", "Composition"});
  for (const YearReport& year : report) {
    md += "| " + std::to_string(year.year) + " |";
    for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
      md += " " + cell(year.quantities[q], true, true) + " |";
    }
    md += "\n";
  }
  return md;
}
