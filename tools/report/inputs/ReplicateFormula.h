#pragma once
// The variance formulas of a survey's replicate weights as a run record names them, with the factor
// each gives N replicates and the name the outputs give it (statistics/ReplicateVariance.h applies
// them).
#include <optional>
#include <string>
#include <vector>

#include "report/inputs/RunRecord.h"

struct ReplicateFormula {
  std::string name;  // as the record names it: bootstrap, successive_difference, jackknife1, brr
  double fay = 0;    // brr only
};

// The formula named by `name`, or nothing for a name the report does not know.
std::optional<ReplicateFormula> replicate_formula(const std::string& name, double fay);

// The factor of the formula for N replicates; NaN for N below 2.
double replicate_factor(const ReplicateFormula& formula, int replicates);

// "successive difference (4/N)", "JK1 jackknife ((N-1)/N)", "BRR with Fay's coefficient 0.5",
// "bootstrap (1/(N-1))": the formula as the outputs name it.
std::string replicate_formula_label(const ReplicateFormula& formula);

// The replicate formula of the first record that has one. Raises InputError naming the record
// when the formula is not one the report knows.
std::optional<ReplicateFormula> replicate_formula_of(const std::vector<RunRecord>& records);
