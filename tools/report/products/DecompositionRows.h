#pragma once
// The decomposition as a tidy table (the report's CSV): one row per year and quantity,
//   year,quantity,estimate,se,ci_low,ci_high,replications,gender,base_year,interval,flagged,
//   bias,bias_ratio,bias_marked,unreliable[,note]
// The first seven columns are those of earlier versions, in the same order; the appended ones let
// the files of both genders be stacked: gender (1 men, 2 women), base_year, interval (the kind of
// the ci_ columns: percentile, basic, normal or bias-corrected; empty without bootstrap), flagged
// (1 when the run record flags a fit of the year, 0 when it does not, empty without a record), the
// bootstrap bias, its ratio to the standard error and whether that exceeds a quarter, whether the
// quantity is one no interval kind covers; and a note column, only when some row is withheld or
// provisional (ReportCautions' row_note), so that the files of ordinary runs keep fifteen columns.
// An undefined value (a share of a zero total change, a standard error of fewer than two draws,
// no bootstrap, a setting nobody gave) is an empty cell; a level the estimator produced as not
// finite keeps its value.
#include <vector>

#include "report/model/Table.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

Table decomposition_rows(const std::vector<YearReport>& report, const RunDescription& run);
