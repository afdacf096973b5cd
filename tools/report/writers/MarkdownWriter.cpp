/*
 * Turns a run's warnings into Markdown list lines, escaping the text while keeping its own bold
 * marks outside.
 */
#include "report/writers/MarkdownWriter.h"

#include "report/formats/TextEscaping.h"
#include "report/statistics/ReportCautions.h"

std::string markdown_warning_lines(const RunDescription& run, const std::string& who) {
  std::string md;
  for (const std::string& warning : run.warnings) {
    md += "- **" + markdown_text(warning_word(who)) + "** " + markdown_text(warning) + "\n";
  }
  return md;
}
