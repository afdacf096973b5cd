#pragma once
// The notes to all tables and figures of a report (notes_<gender>.tex): what applies to every one
// of them (report_notes: the weighting, the PIT values, how the intervals are formed, the
// participation shift, the bootstrap bias, the fragile split, the ! of the hours component, each
// flagged year's reasons), said once for \input after the first table; and the tables of the
// paper's files thinned of those notes, so that each keeps what is its own.
#include <vector>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// The table's unmarked notes without those of report_notes (without_report_notes); the pointer to
// the notes file comes before the note of the flag mark, which stays, as the marked notes do.
void keep_own_notes(Table& table, const RunDescription& run);

// The notes file as a document: its comment lines, the heading over the notes and the notes.
Document report_notes_document(const std::vector<YearReport>& report, const RunDescription& run);
