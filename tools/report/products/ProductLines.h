#pragma once
// What the products build alike: the run's warnings (an unfinished run, years without a point
// estimate) as the first lines of a document's header, "Warning:" in bold and then the warning,
// as every document of the report opens; and a summary as the cell of an estimate.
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
