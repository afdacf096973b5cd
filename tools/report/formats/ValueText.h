#pragma once
// How the text outputs spell values that are not ordinary numbers. An undefined statistic (a
// share of a zero total change, a standard error of fewer than two draws, no bootstrap) is left
// empty; a value that the estimator itself produced as not finite is spelled as what it is: "nan"
// (a singular wage regression gives nan), "inf" or "-inf" (an overflow), so that neither is taken
// for the other.
#include <string>

// "nan", "inf" or "-inf" for a value that is not finite.
std::string non_finite_text(double value);

// Six significant digits (%.6g), as the Markdown tables print a value; empty for NaN (undefined),
// "inf" or "-inf" for an infinity.
std::string significant_text(double value);

// `decimals` decimals, as the LaTeX tables print a value; empty for NaN, "inf" or "-inf" for an
// infinity, and a value that rounds to zero without its minus sign ("0.00", not "-0.00").
std::string fixed_text(double value, int decimals);
