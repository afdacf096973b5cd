#pragma once
// The report as Markdown for a quick look: a header naming the run (gender, base year, years,
// weighting, units, interval kind, run record), then the five levels, the components of the total
// change and their shares, one line per year, and the notes on the intervals and on flagged years.
// Estimates carry the bootstrap standard error in parentheses and the 95% interval in brackets
// when bootstrap files were given; undefined values are empty cells. Numbers have 6 significant
// digits, shares are percentages.
#include <string>
#include <vector>

#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

std::string report_markdown(const std::vector<YearReport>& report, const RunDescription& run);

// The run's warnings as "- **Warning:** <w>" lines for a Markdown header ("" when there is none);
// a table of two runs names the run's `who` ("- **Warning (Women):** <w>").
std::string markdown_warning_lines(const RunDescription& run, const std::string& who = "");
