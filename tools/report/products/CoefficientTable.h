#pragma once
// The wage equation for an appendix: the point estimate's second-step coefficients of both
// sides (the survey year's table and the base year's), by regressor in the order of the design
// row, with bootstrap standard errors from the replications' coefficient files; and a summary of
// the threshold logits of the first step (per threshold: the rows below it, the iterations and
// the outcome). The coefficients, names and fits come from the run record (format 3).
//
// The summaries are statistics/WageEquation.h's.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/inputs/RunRecord.h"
#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/WageEquation.h"
#include "report/statistics/YearReport.h"

// The tidy table (wage_equation_<gender>.csv): year,side,position,regressor,estimate,se,
// replications,gender,base_year, every year and both sides, and the note of an unfinished run.
Table equations_rows(const std::vector<YearEquation>& years, const RunDescription& run);

// The files of one year: the coefficients, then the threshold logits (wage_equation_<gender>.md
// and .tex).
Document equation_document(const YearEquation& year, const RunDescription& run);
Document equation_tables(const YearEquation& year, const RunDescription& run);
