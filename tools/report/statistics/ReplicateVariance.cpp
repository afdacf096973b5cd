/*
 * Names the method behind a run's standard errors and computes the summary of one quantity from
 * replicate weights. The summary drops unusable replicates, chooses a centre, scales the squared
 * deviations by the formula's factor and builds a normal interval around the estimate.
 */
#include "report/statistics/ReplicateVariance.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "schema/VarianceFormulas.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNormal975 = 1.959963984540054;
}  // namespace

std::string variance_method(const std::optional<ReplicateFormula>& formula, bool clusters,
                            bool strata) {
  if (!formula) {
    if (clusters && strata) return "bootstrap by cluster within strata";
    if (clusters) return "bootstrap by cluster";
    if (strata) return "bootstrap within strata";
    return "bootstrap";
  }
  if (formula->name == "successive_difference") return "successive-difference replicate weights";
  if (formula->name == "jackknife1") return "replicate weights (JK1 jackknife)";
  if (formula->name == "brr") {
    // A zero coefficient is plain BRR and gets no ρ; 0.5 prints as "ρ = 0.5".
    if (formula->fay == 0) return "replicate weights (BRR)";
    char rho[32];
    std::snprintf(rho, sizeof rho, "%g", formula->fay);
    return std::string("replicate weights (Fay BRR, \u03c1 = ") + rho + ")";
  }
  return "replicate weights (bootstrap)";
}

Summary summarise_replicates(std::span<const double> replicates, std::optional<double> point,
                             const ReplicateFormula& formula) {
  std::vector<double> used;
  for (double v : replicates) {
    // Dropped before counting, so n in the factor is the number of replicates actually summed.
    if (std::isfinite(v)) used.push_back(v);
  }
  const int n = static_cast<int>(used.size());
  const double mean = sample_mean(used);
  const double estimate = point ? *point : mean;
  const VarianceFormulaEntry* entry = variance_formula_named(formula.name);
  const bool full_sample = entry != nullptr && entry->centred_on_full_sample;
  // The point is the centre only when the formula's table entry asks for it and a point was given;
  // an unknown formula name falls back to the mean.
  const double centre = !full_sample || !point ? mean : *point;
  double squares = 0;
  for (double v : used) squares += (v - centre) * (v - centre);
  // Replicates 1 and 3 around a centre of 2 give squares of 2, so the error is the root of twice
  // the factor.
  const double se = std::sqrt(replicate_factor(formula, n) * squares);
  Summary s{estimate, se, kNaN, kNaN, n};
  // Otherwise both ends stay NaN, so an interval is never half filled.
  if (std::isfinite(estimate) && std::isfinite(se)) {
    s.ci_low = estimate - kNormal975 * se;
    s.ci_high = estimate + kNormal975 * se;
  }
  return s;
}
