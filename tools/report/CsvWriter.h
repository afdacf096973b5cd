#pragma once
// The report as a tidy CSV: one row per year and quantity,
//   year,quantity,estimate,se,ci_low,ci_high,replications
// Numbers are written in the shortest form that reads back to the same double; an undefined value
// (a share of a zero total change, a standard error of fewer than two draws, no bootstrap) is an
// empty field. No field needs quoting, so R's read.csv, Stata's import delimited and pandas'
// read_csv take the file as it is.
#include <string>
#include <vector>

#include "YearReport.h"

// The shortest decimal text of a finite value that reads back to the same double; "" otherwise.
std::string csv_number(double value);

std::string report_csv(const std::vector<YearReport>& report);
