#include "run/settings/SurveyDesign.h"

#include <iterator>

#include "schema/VarianceFormulas.h"

namespace {

// The formula's entry of the one table (the enumerators are in the table's order).
const VarianceFormulaEntry& entry_of(VarianceFormula formula) {
  static_assert(std::size(kVarianceFormulas) == 4);
  return kVarianceFormulas[static_cast<int>(formula)];
}

}  // namespace

std::string variance_formula_name(VarianceFormula formula) { return entry_of(formula).name; }

double variance_factor(const ReplicateVariance& v, int n) {
  return entry_of(v.formula).factor(n, v.fay);
}

bool centred_on_full_sample(VarianceFormula formula) {
  return entry_of(formula).centred_on_full_sample;
}
