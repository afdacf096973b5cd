#pragma once
// The words of a report for the comparison its run made. A run against a base year (the change of
// one gender's mean since then) keeps the texts every output has always had. A gap run (-gap 1)
// compares this gender's table of each year with the other gender's table of the same year: its
// outputs speak of the gender gap instead of the change from the base year, name the reference
// group (whose structure the counterfactuals take: the other gender in the forward chain, this
// gender in the reverse one) and call the base side by the other gender's name.
//
// The writers build their texts as for a run against a base year; `worded` turns a finished text
// into the gap's wording, so that the wording of a gap report is chosen here alone.
#include <string>

#include "report/statistics/RunDescription.h"

bool is_gap(const RunDescription& run);

// `text` in the wording of the run's comparison: unchanged unless the run is a gap run.
std::string worded(const RunDescription& run, std::string text);

// The line that says what a gap report decomposes, for the heads of its outputs: "Gap: women
// minus men (r1 - r5); reference group: men, whose structure each counterfactual takes in turn
// ..."; empty for a run against a base year.
std::string gap_line(const RunDescription& run);

// "men" (the forward chain) or "women" (the reverse chain) for a gap run of women: the group whose
// structure values the difference in characteristics.
std::string reference_group(const RunDescription& run);
