/*
 * Looks formulas up by name in the shared table of variance formulas and adds the checks and
 * wording the report needs. replicate_formula_of picks a record's formula and validates it through
 * replicate_formula; the resulting value then serves both replicate_factor and
 * replicate_formula_label.
 */
#include "report/inputs/ReplicateFormula.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "data/InputError.h"
#include "schema/VarianceFormulas.h"

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}  // namespace

std::optional<ReplicateFormula> replicate_formula(const std::string& name, double fay) {
  const VarianceFormulaEntry* entry = variance_formula_named(name);
  if (entry == nullptr) return std::nullopt;
  // Fay's coefficient belongs to brr alone.
  if (name != "brr") return ReplicateFormula{name, 0};
  // At 1 the factor 1/(N(1-rho)^2) would divide by zero. A NaN fails both comparisons and is
  // refused too.
  if (fay >= 0 && fay < 1) return ReplicateFormula{name, fay};
  return std::nullopt;
}

double replicate_factor(const ReplicateFormula& f, int replicates) {
  if (replicates < 2) return kNaN;
  const VarianceFormulaEntry* entry = variance_formula_named(f.name);
  // A name absent from the table falls back to the table's first entry.
  return (entry != nullptr ? *entry : kVarianceFormulas[0]).factor(replicates, f.fay);
}

std::string replicate_formula_label(const ReplicateFormula& f) {
  if (f.name == "successive_difference") return "successive difference (4/N)";
  if (f.name == "jackknife1") return "JK1 jackknife ((N-1)/N)";
  if (f.name == "brr") {
    if (f.fay == 0) return "balanced repeated replication (1/N)";
    char rho[32];
    // For example, fay 0.5 prints as 0.5, and the factor is 1/(N*0.25), so 0.05 for 80 replicates.
    std::snprintf(rho, sizeof rho, "%g", f.fay);
    return std::string("balanced repeated replication with Fay's coefficient ") + rho +
           " (1/(N(1-rho)^2))";
  }
  return "bootstrap (1/(N-1))";
}

std::optional<ReplicateFormula> replicate_formula_of(const std::vector<RunRecord>& records) {
  for (const RunRecord& record : records) {
    if (record.replicate_variance.empty()) continue;
    // A record that gives no Fay coefficient is read with 0, which for brr means the plain 1/N
    // form.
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
