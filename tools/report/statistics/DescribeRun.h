#pragma once
// What the records of a report's sources say about the run, for every output: its description
// (gender, base year, weighting, units, the import's names for them) and the years they flag.
#include <vector>

#include "report/inputs/ReportSources.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// The description every output gives: gender, base year, the records' weighting and units.
RunDescription describe_run(const ReportSources& sources, IntervalKind interval);

// Marks the years that any record flags, with the records' reasons.
void apply_flags(const ReportSources& sources, std::vector<YearReport>& report);
