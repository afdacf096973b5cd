#pragma once
// The report as LaTeX tables for a paper: the components of the total change, their shares and
// the five levels, one longtable each (so that four decades break across pages), with booktabs
// rules. Every estimate has its bootstrap standard error under it in parentheses and, for the
// components and shares, its 95% interval under that in brackets. Numbers are rounded per table
// to the decimals that give the typical standard error two significant digits (without bootstrap:
// three significant digits of the largest estimate); shares are percentages. Years that the run
// record flags carry a dagger; the base year's changes are its exact zeros without inference.
// The captions name the gender, base year, years, units and weighting; the notes below each
// table say where the intervals come from.
//
// The text is a fragment for \input; the document needs \usepackage{booktabs,longtable}.
#include <string>
#include <vector>

#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

// Decimals for a table whose standard errors (finite, positive ones; may be empty) and estimates
// are given: 1 - floor(log10(median se)) with standard errors, else 2 - floor(log10(max |est|)),
// within 0 to 4.
int table_decimals(std::vector<double> standard_errors, const std::vector<double>& estimates);

std::string report_latex(const std::vector<YearReport>& report, const RunDescription& run);
