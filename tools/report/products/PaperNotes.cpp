/*
 * Divides notes between the tables and one shared document: a table loses what the report's notes
 * already say and gains a pointer to them, while the document lists the run's warnings first and
 * then those report notes.
 */
#include "report/products/PaperNotes.h"

#include <string>
#include <utility>

#include "report/statistics/ReportCautions.h"

void keep_own_notes(Table& table, const RunDescription& run) {
  std::vector<Note> out;
  std::vector<Note> flags;
  bool dropped = false;
  for (Note& note : table.notes) {
    if (note.mark == NoteMark::kFlag) {
      flags.push_back(std::move(note));
      continue;
    }
    if (note.mark == NoteMark::kNone && said_in_report_notes(note.text, run)) {
      dropped = true;
      // A note that own_note leaves empty is dropped, yet `dropped` stays set, so the pointer is
      // still added.
      note.text = own_note(note.text, run);
      if (note.text.empty()) continue;
    }
    out.push_back(std::move(note));
  }
  if (dropped) out.push_back(Note{NoteMark::kNone, kSeeReportNotes});
  // Flag notes were set aside in the loop so that they follow the pointer, in their original
  // order.
  for (Note& note : flags) out.push_back(std::move(note));
  table.notes = std::move(out);
}

Document report_notes_document(const std::vector<YearReport>& report, const RunDescription& run) {
  Document document;
  document.comment = {
      {verbatim_span("Written by earndecomp-report: the notes to all tables and figures of "),
       text_span(subject_line(run, report)), verbatim_span(".")},
      {verbatim_span("For \\input after the first table.")}};
  document.notes_title = "Notes to all tables and figures (" + subject_line(run, report) + ")";
  // What must be read first (an unfinished run, years without a point estimate), then the notes.
  for (const std::string& note : warning_notes(run))
    document.notes.push_back(Item{{text_span(note)}});
  for (const std::string& note : report_notes(run, report)) {
    document.notes.push_back(Item{{text_span(note)}});
  }
  return document;
}
