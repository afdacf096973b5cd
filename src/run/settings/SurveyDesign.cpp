#include "run/settings/SurveyDesign.h"

std::string variance_formula_name(VarianceFormula formula) {
  switch (formula) {
    case VarianceFormula::bootstrap:
      return "bootstrap";
    case VarianceFormula::successive_difference:
      return "successive_difference";
    case VarianceFormula::jackknife1:
      return "jackknife1";
    case VarianceFormula::brr:
      return "brr";
  }
  return "bootstrap";
}

double variance_factor(const ReplicateVariance& v, int n) {
  const double replicates = n;
  switch (v.formula) {
    case VarianceFormula::bootstrap:
      return 1.0 / (replicates - 1.0);
    case VarianceFormula::successive_difference:
      return 4.0 / replicates;
    case VarianceFormula::jackknife1:
      return (replicates - 1.0) / replicates;
    case VarianceFormula::brr:
      return 1.0 / (replicates * (1.0 - v.fay) * (1.0 - v.fay));
  }
  return 1.0 / (replicates - 1.0);
}

bool centred_on_full_sample(VarianceFormula formula) {
  return formula != VarianceFormula::bootstrap;
}
