#pragma once
// The report's three charts: the five levels over the years, the total change from the base year
// and its four components, and the components' shares of the total change, each with its
// bootstrap intervals when there are bootstrap files. Every title names the gender, the base
// year and the years; the subtitles give the units, the weighting and the kind of interval; years
// that the run record flags are marked.
#include <vector>

#include "RunDescription.h"
#include "SvgChart.h"
#include "YearReport.h"

LineChart levels_chart(const std::vector<YearReport>& report, const RunDescription& run);
LineChart components_chart(const std::vector<YearReport>& report, const RunDescription& run);
LineChart shares_chart(const std::vector<YearReport>& report, const RunDescription& run);
