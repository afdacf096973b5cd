#pragma once
// The report's two charts: the five estimates over the years, and the components of the change
// from the base year over the years with their bootstrap intervals.
#include <vector>

#include "SvgChart.h"
#include "YearReport.h"

LineChart levels_chart(const std::vector<YearReport>& report);
LineChart components_chart(const std::vector<YearReport>& report);
