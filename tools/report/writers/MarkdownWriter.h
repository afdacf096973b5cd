#pragma once
// The run's warnings as the lines of a Markdown header, for the products that still write their
// Markdown themselves (the decomposition's own file is a Document: DecompositionTables.h).
#include <string>

#include "report/statistics/RunDescription.h"

// The run's warnings as "- **Warning:** <w>" lines for a Markdown header ("" when there is none);
// a table of two runs names the run's `who` ("- **Warning (Women):** <w>").
std::string markdown_warning_lines(const RunDescription& run, const std::string& who = "");
