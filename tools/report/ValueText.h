#pragma once
// How the text outputs spell values that are not ordinary numbers. An undefined statistic (a
// share of a zero total change, a standard error of fewer than two draws, no bootstrap) is left
// empty; a value that the estimator itself produced as not finite is spelled as what it is: "nan"
// (a singular wage regression gives nan), "inf" or "-inf" (an overflow), so that neither is taken
// for the other.
#include <string>

#include "YearReport.h"

// "nan", "inf" or "-inf" for a value that is not finite.
std::string non_finite_text(double value);

// Whether the quantity's estimate in this year is a value the tables produced (and so is reported
// even when it is not finite) rather than an undefined statistic.
bool estimate_is_reported(const YearReport& year, int quantity);
