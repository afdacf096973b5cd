#pragma once
// The run's warnings (an unfinished run, years without a point estimate) as the first lines of a
// document's header: "Warning:" in bold, then the warning, as every document of the report opens.
#include <string>
#include <vector>

#include "report/model/Text.h"
#include "report/statistics/RunDescription.h"

// A table of two runs names the run's `who` ("Warning (Women): ...").
std::vector<Text> warning_lines(const RunDescription& run, const std::string& who = "");
