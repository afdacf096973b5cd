#pragma once
// The report as a tidy CSV: one row per year and quantity,
//   year,quantity,estimate,se,ci_low,ci_high,replications,gender,base_year,interval,flagged
// The first seven columns are those of earlier versions, in the same order; the four appended ones
// let the files of both genders be stacked: gender (1 men, 2 women), base_year, interval (the
// kind of the ci_ columns: percentile, basic or normal; empty without bootstrap) and flagged (1
// when the run record flags a fit of the year, 0 when it does not, empty without a record).
// Numbers are written in the shortest form that reads back to the same double; an undefined value
// (a share of a zero total change, a standard error of fewer than two draws, no bootstrap, a
// setting nobody gave) is an empty field; a level the estimator produced as not finite is "nan",
// "inf" or "-inf". No field needs quoting, so R's read.csv, Stata's import delimited and pandas'
// read_csv take the file as it is.
#include <string>
#include <vector>

#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// The shortest decimal text of a finite value that reads back to the same double; "inf" or
// "-inf" for an infinity; "" for nan.
std::string csv_number(double value);

std::string report_csv(const std::vector<YearReport>& report, const RunDescription& run);
