/*
 * Looks up a named variance formula and turns a set of replicate estimates into an estimate, a
 * standard error and a normal interval. replicate_formula_of takes the name from the run records
 * and checks it through replicate_formula; summarise_replicates then applies the factor to the
 * squared deviations. A quantity that cannot be computed travels on as NaN rather than as an
 * error, while an unknown formula name in a record raises InputError.
 */
#include "ReplicateVariance.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "data/InputError.h"
#include "schema/VarianceFormulas.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNormal975 = 1.959963984540054;
}  // namespace

std::optional<ReplicateFormula> replicate_formula(const std::string& name, double fay) {
  const VarianceFormulaEntry* entry = variance_formula_named(name);
  if (entry == nullptr) return std::nullopt;
  // Fay's coefficient belongs to brr alone.
  if (name != "brr") return ReplicateFormula{name, 0};
  // The coefficient must lie in [0, 1), because the factor 1/(N(1-rho)^2) has no value at 1; 0.5
  // gives 4/N. A NaN fails both comparisons and yields nothing.
  if (fay >= 0 && fay < 1) return ReplicateFormula{name, fay};
  return std::nullopt;
}

double replicate_factor(const ReplicateFormula& f, int replicates) {
  if (replicates < 2) return kNaN;
  const VarianceFormulaEntry* entry = variance_formula_named(f.name);
  return (entry != nullptr ? *entry : kVarianceFormulas[0]).factor(replicates, f.fay);
}

std::string replicate_formula_label(const ReplicateFormula& f) {
  if (f.name == "successive_difference") return "successive difference (4/N)";
  if (f.name == "jackknife1") return "JK1 jackknife ((N-1)/N)";
  if (f.name == "brr") {
    if (f.fay == 0) return "balanced repeated replication (1/N)";
    char rho[32];
    std::snprintf(rho, sizeof rho, "%g", f.fay);
    return std::string("balanced repeated replication with Fay's coefficient ") + rho +
           " (1/(N(1-rho)^2))";
  }
  return "bootstrap (1/(N-1))";
}

Summary summarise_replicates(std::span<const double> replicates, std::optional<double> point,
                             const ReplicateFormula& formula) {
  std::vector<double> used;
  for (double v : replicates) {
    if (std::isfinite(v)) used.push_back(v);
  }
  const int n = static_cast<int>(used.size());
  const double mean = sample_mean(used);
  const double estimate = point ? *point : mean;
  const VarianceFormulaEntry* entry = variance_formula_named(formula.name);
  const bool full_sample = entry != nullptr && entry->centred_on_full_sample;
  // Even a formula centred on the full sample falls back to the replicates' mean when there is no
  // point estimate.
  const double centre = !full_sample || !point ? mean : *point;
  double squares = 0;
  for (double v : used) squares += (v - centre) * (v - centre);
  // Replicates 9 and 11 under brr without Fay have mean 10 and squares 2, so the factor 1/2 gives
  // a standard error of 1. Below two finite replicates the factor is NaN, which leaves the
  // interval NaN as well.
  const double se = std::sqrt(replicate_factor(formula, n) * squares);
  Summary s{estimate, se, kNaN, kNaN, n};
  if (std::isfinite(estimate) && std::isfinite(se)) {
    s.ci_low = estimate - kNormal975 * se;
    s.ci_high = estimate + kNormal975 * se;
  }
  return s;
}

std::optional<ReplicateFormula> replicate_formula_of(const std::vector<RunRecord>& records) {
  for (const RunRecord& record : records) {
    if (record.replicate_variance.empty()) continue;
    const std::optional<ReplicateFormula> formula =
        replicate_formula(record.replicate_variance, record.replicate_fay.value_or(0));
    if (!formula) {
      throw InputError(record.path + ": settings.replicate_variance.formula \"" +
                       record.replicate_variance + "\" is not a variance formula the report knows");
    }
    return formula;
  }
  return std::nullopt;
}
