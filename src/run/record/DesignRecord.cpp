/*
 * Writes the survey design into the run's record as settings and as one readable line on the
 * weighting. Replicate weights with a variance formula take precedence and end the work early;
 * otherwise a design that resamples gets a line on its bootstrap, and any other run keeps the line
 * its record already has.
 */
#include "run/record/DesignRecord.h"

#include <cstdio>
#include <string>

#include "schema/VarianceFormulas.h"

namespace {

// The variance formula in the words of the survey literature, for the record's texts (its
// settings keep the formula's name).
std::string formula_words(const ReplicateVariance& v) {
  switch (v.formula) {
    case VarianceFormula::bootstrap:
      return "bootstrap replicate weights";
    case VarianceFormula::successive_difference:
      return "successive difference";
    case VarianceFormula::jackknife1:
      return "delete-one-PSU jackknife (JK1)";
    case VarianceFormula::brr:
      // The wording for brr depends on the Fay coefficient, so it is chosen after the switch.
      break;
  }
  if (v.fay == 0) return "balanced repeated replication (BRR)";
  char rho[32];
  std::snprintf(rho, sizeof rho, "%.15g", v.fay);
  return std::string("balanced repeated replication with Fay's coefficient ") + rho;
}

}  // namespace

void record_design(const RunSettings& s, RunRecord& record) {
  const SurveyDesign& d = s.design;
  record.cluster_column = d.cluster_column;
  record.strata_column = d.strata_column;
  if (d.replicate_weights && d.replicate_variance) {
    const ReplicateColumns& r = *d.replicate_weights;
    const ReplicateVariance& v = *d.replicate_variance;
    record.replicate_first = r.first;
    record.replicate_count = r.count;
    record.replicate_variance = variance_formula_name(v.formula);
    // Only brr uses the coefficient, so for other formulas the record's field stays as it was.
    if (v.formula == VarianceFormula::brr) record.replicate_fay = v.fay;
    record.replicate_factor = variance_factor(v, r.count);
    // The centre is looked up by the name just stored, so variance_formula_named must know each
    // name that variance_formula_name can give; the result is dereferenced unchecked.
    record.replicate_centre =
        variance_centre_text(*variance_formula_named(record.replicate_variance));
    record.bootstrap_weights = "none: " + std::to_string(r.count) + " replicate weights, columns " +
                               std::to_string(r.first) + " to " + std::to_string(r.last()) + " (" +
                               formula_words(v) + " variance)";
    return;
  }
  if (!d.resamples_design()) return;
  std::string text = "exponential (-ln u), Bayesian bootstrap of ";
  // Cluster column 3 alone reads "Bayesian bootstrap of clusters (column 3)"; strata column 4
  // alone reads "rows within strata (column 4), rescaled to each stratum's weight".
  text += d.cluster_column ? "clusters (column " + std::to_string(*d.cluster_column) + ")"
                           : std::string("rows");
  if (d.strata_column) {
    text += " within strata (column " + std::to_string(*d.strata_column) +
            "), rescaled to each stratum's weight";
  }
  record.bootstrap_weights = text;
}
