#pragma once
// The variance formulas of a survey's replicate weights, one table for the estimator (which
// names the formula, its factor and its centre in the run record) and the report (which
// computes the standard errors with them). With theta the full-sample estimate and theta_r,
// r = 1..N, the replicate estimates, v = factor * sum_r (theta_r - centre)^2:
//   bootstrap               factor 1 / (N - 1), centre the mean of the replicates;
//   successive_difference   factor 4 / N, centre the full-sample estimate (Fay and Train 1995);
//   jackknife1 (JK1)        factor (N - 1) / N, centre the full-sample estimate;
//   brr (with Fay's rho)    factor 1 / (N (1 - rho)^2), centre the full-sample estimate
//                           (rho = 0: plain BRR).
#include <string>

struct VarianceFormulaEntry {
  const char* name;  // as the command line and the record name it
  // The factor for N replicates and Fay's coefficient rho (used by brr alone).
  double (*factor)(double replicates, double fay);
  bool centred_on_full_sample;  // else on the replicates' mean
};

// The formulas, in the order of the table above.
inline constexpr VarianceFormulaEntry kVarianceFormulas[] = {
    {"bootstrap", [](double n, double) { return 1.0 / (n - 1.0); }, false},
    {"successive_difference", [](double n, double) { return 4.0 / n; }, true},
    {"jackknife1", [](double n, double) { return (n - 1.0) / n; }, true},
    {"brr", [](double n, double rho) { return 1.0 / (n * (1.0 - rho) * (1.0 - rho)); }, true},
};

// The entry named `name`, or null.
inline const VarianceFormulaEntry* variance_formula_named(const std::string& name) {
  for (const VarianceFormulaEntry& entry : kVarianceFormulas) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// How the record names the centre.
inline const char* variance_centre_text(const VarianceFormulaEntry& entry) {
  return entry.centred_on_full_sample ? "full-sample estimate" : "mean of the replicates";
}
