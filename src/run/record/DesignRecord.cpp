#include "run/record/DesignRecord.h"

#include <cstdio>
#include <string>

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
      break;
  }
  if (v.fay == 0) return "balanced repeated replication (BRR)";
  char rho[32];
  std::snprintf(rho, sizeof rho, "%.15g", v.fay);
  return std::string("balanced repeated replication with Fay's coefficient ") + rho;
}

}  // namespace

void record_design(const RunSettings& s, nlohmann::ordered_json& settings,
                   nlohmann::ordered_json& weighting) {
  const SurveyDesign& d = s.design;
  if (d.cluster_column) settings["cluster_column"] = *d.cluster_column;
  if (d.strata_column) settings["strata_column"] = *d.strata_column;
  if (d.replicate_weights && d.replicate_variance) {
    const ReplicateColumns& r = *d.replicate_weights;
    const ReplicateVariance& v = *d.replicate_variance;
    settings["replicate_weights"] = {{"first_column", r.first}, {"count", r.count}};
    nlohmann::ordered_json variance;
    variance["formula"] = variance_formula_name(v.formula);
    if (v.formula == VarianceFormula::brr) variance["fay"] = v.fay;
    variance["factor"] = variance_factor(v, r.count);
    variance["centre"] =
        centred_on_full_sample(v.formula) ? "full-sample estimate" : "mean of the replicates";
    settings["replicate_variance"] = std::move(variance);
    weighting["bootstrap_weights"] = "none: " + std::to_string(r.count) +
                                     " replicate weights, columns " + std::to_string(r.first) +
                                     " to " + std::to_string(r.last()) + " (" + formula_words(v) +
                                     " variance)";
    return;
  }
  if (!d.resamples_design()) return;
  std::string text = "exponential (-ln u), Bayesian bootstrap of ";
  text += d.cluster_column ? "clusters (column " + std::to_string(*d.cluster_column) + ")"
                           : std::string("rows");
  if (d.strata_column) {
    text += " within strata (column " + std::to_string(*d.strata_column) +
            "), rescaled to each stratum's weight";
  }
  weighting["bootstrap_weights"] = text;
}
