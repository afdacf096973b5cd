#pragma once
// The wage equation of a year: the point estimate's second-step coefficients of both sides (the
// survey year's table and the base year's) from the run record, by regressor in the order of the
// design row, with standard errors from the replications' coefficient files (the bootstrap's
// standard deviation, or a survey's replicate-variance formula for a run with replicate weights);
// and the record's fits of the threshold logits.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/inputs/RunRecord.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/ReplicateVariance.h"
#include "report/statistics/YearReport.h"

struct CoefficientSummary {
  std::string regressor;
  Summary year;  // the survey year's side
  Summary base;  // the base year's side
};

struct YearEquation {
  int year = 0;
  std::vector<CoefficientSummary> coefficients;
  std::vector<RecordFit> fits_year;
  std::vector<RecordFit> fits_base;
  std::string file;  // the coefficient file read; empty without one
};

// The equations of the report's years that a record describes. `files` are the coefficient
// files (year, path) found; a year without one gets no standard errors. With `replicate`, the
// replications are replicate estimates and their formula gives the standard errors.
std::vector<YearEquation> year_equations(
    const std::vector<YearReport>& report, const std::vector<RunRecord>& records,
    const std::vector<std::pair<int, std::string>>& files,
    const std::optional<ReplicateFormula>& replicate = std::nullopt);
