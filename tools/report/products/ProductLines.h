#pragma once
// What the products build alike: the run's warnings (an unfinished run, years without a point
// estimate) as the first lines of a document's header, "Warning:" in bold and then the warning,
// as every document of the report opens; a summary as the cell of an estimate; the note of the
// mark of an estimate outside its own interval; and the opening comment of a LaTeX document.
#include <string>
#include <vector>

#include "report/model/Table.h"
#include "report/model/Text.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/ReportCautions.h"
#include "report/statistics/RunDescription.h"

// A table of two runs names the run's `who` ("Warning (Women): ...").
std::vector<Text> warning_lines(const RunDescription& run, const std::string& who = "");

// The estimate of a summary with its standard error and interval (from replications when it has
// any), and what the cell says of a part of it left out (WithheldNotes::cell).
Cell summary_cell(const Summary& summary, const WithheldNotes& withheld);

// The note under a table whose cells carry the mark of an estimate outside its own interval.
Note outside_interval_mark_note();

// The comment lines that open a LaTeX document of tables for \input: "Written by
// earndecomp-report: <what><subject>." and the packages it needs.
std::vector<Text> latex_document_comment(const std::string& what, const std::string& subject);
