#pragma once
// The figure of one year's bootstrap distributions: a histogram of the replications of the total
// change and of each of its four components, with the point estimate, the replications' mean and
// the interval marked, and its caption (the bootstrap bias of each).
#include <string>
#include <vector>

#include "report/model/Chart.h"
#include "report/model/FigureCaption.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

struct DistributionFigure {
  std::string name;  // "distribution-1977"
  HistogramChart chart;
  std::vector<std::string> caption;  // sentences: the long description (.caption.txt)
  FigureCaption figure;              // the short caption of its LaTeX figure
};

// UsageError when the report has no such year, or the year has no bootstrap replications of its
// changes (no bootstrap file, or the base year, whose changes are zero by definition).
DistributionFigure distribution_figure(const std::vector<YearReport>& report,
                                       const RunDescription& run, const std::string& unit,
                                       int year);
