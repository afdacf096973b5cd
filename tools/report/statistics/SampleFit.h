#pragma once
// The samples and the fit: per year and side (the year's table and the base year's) the rows and
// the rows that work, unweighted and weighted, and the observed weighted mean earnings,
// participation rate and mean hours of the workers beside the fitted mean earnings, r1 for the
// year's side and r5 for the base year's. The counts and observed means come from the run record
// (format 3), the fitted values from the results table.
//
// The observed mean earnings are the weighted mean over the rows whose earnings are known (hours
// times the hourly wage for a row that works and reports a wage, 0 for a row that does not
// work), in the units of r1 and r5: a check of the fit, since r1 models the same mean.
#include <vector>

#include "report/inputs/RunRecord.h"
#include "report/statistics/YearReport.h"

struct SampleFitRow {
  int year = 0;
  bool base_side = false;
  RecordSample sample;
  double fitted = 0;  // r1 (year's side) or r5 (base year's side); NaN when not known
};

// The rows of the years of `report` that a record describes, year's side before base side, in
// the order of the years. Empty when no record has the samples (records of format 1 and 2).
std::vector<SampleFitRow> sample_fit_rows(const std::vector<YearReport>& report,
                                          const std::vector<RunRecord>& records);
