#pragma once
// The report as Markdown tables for a quick look: the five levels, the components of the total
// change and their shares, one line per year. Estimates carry the bootstrap standard error in
// parentheses and the 95% percentile interval in brackets when bootstrap files were given;
// undefined values are empty cells. Numbers have 6 significant digits, shares are percentages.
#include <string>
#include <vector>

#include "YearReport.h"

std::string report_markdown(const std::vector<YearReport>& report);
