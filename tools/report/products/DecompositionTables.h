#pragma once
// The decomposition's tables: the components of the total change, their shares, the five levels
// and the bootstrap bias of both, for the LaTeX file (one table each, with its caption, label and
// notes) and for the Markdown file (one document: the run's description, the four tables, the
// notes at the end). Every estimate has its standard error and, for the components and shares,
// its 95% interval; the fixed decimals are those that give the typical standard error two
// significant digits (without bootstrap: three significant digits of the largest estimate);
// shares are percentages, shown only for a year whose total change has an interval that excludes
// zero (share_shown). Years that the run record flags are marked; the base year's changes are its
// exact zeros without inference. What every cell, note and warning says is decided here and in
// the statistics; the formats print it.
#include <vector>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

Table components_table(const std::vector<YearReport>& report, const RunDescription& run);
Table shares_table(const std::vector<YearReport>& report, const RunDescription& run);
Table levels_table(const std::vector<YearReport>& report, const RunDescription& run);
Table levels_bias_table(const std::vector<YearReport>& report, const RunDescription& run);
Table components_bias_table(const std::vector<YearReport>& report, const RunDescription& run);

// The LaTeX file's tables in order (the bias tables only with bootstrap files), under its comment.
Document decomposition_tables(const std::vector<YearReport>& report, const RunDescription& run);

// The Markdown file: the run's description, the levels, components, shares and (with bootstrap
// files) bias, and the notes.
Document decomposition_document(const std::vector<YearReport>& report, const RunDescription& run);
