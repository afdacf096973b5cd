/*
 * Builds one line per warning in run.warnings, in their order; no warnings give an empty list.
 */
#include "report/products/WarningLines.h"

#include "report/statistics/ReportCautions.h"

std::vector<Text> warning_lines(const RunDescription& run, const std::string& who) {
  std::vector<Text> lines;
  for (const std::string& warning : run.warnings) {
    lines.push_back({strong_span(warning_word(who)), text_span(" " + warning)});
  }
  return lines;
}
