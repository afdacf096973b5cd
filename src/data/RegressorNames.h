#pragma once
// The names of the wage equation's regressors, in the order of the design row: the X row of a
// sample (its first kx = M + 35 regressor positions, Data.h) and then, for the control-function
// terms, each X entry times the row's first-step probability p. The names say which column of
// the survey table each entry comes from (SurveyTable.h); "(c)" marks the education dummies,
// which are centred on the sample's shares.
#include <string>
#include <vector>

// The kx = M + 35 names of the X row for the largest region code M.
std::vector<std::string> x_row_names(int M);

// The design row of degree 1 (2 kx entries): the X row, then "p" (p times the constant) and
// "p*<name>" for the other entries.
std::vector<std::string> design_row_names(int M);
