/*
 * Builds the small pieces that several products share: warning lines with a bold opening word, the
 * cell of an estimate, the note of one mark and the opening comment of a LaTeX document.
 */
#include "report/products/ProductLines.h"

#include "report/statistics/ReportCautions.h"

std::vector<Text> warning_lines(const RunDescription& run, const std::string& who) {
  std::vector<Text> lines;
  // Keeps the run's order; without warnings the result is empty.
  for (const std::string& warning : run.warnings) {
    lines.push_back({strong_span(warning_word(who)), text_span(" " + warning)});
  }
  return lines;
}

Cell summary_cell(const Summary& summary, const WithheldNotes& withheld) {
  Cell cell(CellKind::kEstimate);
  cell.value = summary.estimate;
  cell.se = summary.se;
  cell.low = summary.ci_low;
  cell.high = summary.ci_high;
  // A count of 0 still sets inference; only a negative count clears it, whatever the interval
  // holds.
  cell.inference = summary.replications >= 0;
  cell.text = withheld.cell();
  return cell;
}

Note outside_interval_mark_note() {
  return Note{NoteMark::kOutsideInterval,
              "estimate outside its own interval (its replications sit off it: the bootstrap "
              "bias)."};
}

std::vector<Text> latex_document_comment(const std::string& what, const std::string& subject) {
  return {{verbatim_span("Written by earndecomp-report: " + what), text_span(subject),
           verbatim_span(".")},
          {verbatim_span("For \\input; the document needs \\usepackage{booktabs,longtable}.")}};
}
