#pragma once
// Survey weights that put most of a table's weight on a few rows: the estimates then rest on
// those rows (one row weighted 1,000 among 5,000 weighted 1 moves a mean by a third), which is
// seldom what a user meant, and usually a mistyped weight or a weight column of another scale.
#include <string>

#include "data/DomainRules.h"
#include "foundation/Matrix.h"

// Kish's effective sample size (sum w)^2 / sum w^2 of a table's survey weights, computed relative
// to the largest weight so that no sum overflows. The weights must be finite and positive.
double effective_sample_size(const Matrix& table, int column);

// A warning when the effective sample size is below a tenth of the rows (a design effect of
// weighting above 10; survey weights of household surveys give about 1.2 to 3), naming the
// table, its effective size and the largest weight's line and share of the total; else "".
std::string weight_concentration_warning(const Matrix& table, int column, const RowLine& line_of,
                                         const std::string& path);
