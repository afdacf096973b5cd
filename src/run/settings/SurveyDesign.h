#pragma once
// The survey design a run's replications respect: the bootstrap draws shared by the rows of a
// cluster and rescaled within strata (-cluster, -strata), or the survey's own replicate weights
// in place of the draws (-repweights) with the variance formula that belongs to them
// (-repvariance). Every field is absent by default, and a run without them is the plain
// row-by-row bootstrap.
#include <optional>
#include <string>

// Columns first .. first + count - 1 of every table hold count replicate weights.
struct ReplicateColumns {
  int first = 0;
  int count = 0;
  int last() const { return first + count - 1; }
};

// How the replicate estimates theta_r, r = 1..N, give a variance: the formulas of
// schema/VarianceFormulas.h, in the order of its table.
enum class VarianceFormula { bootstrap, successive_difference, jackknife1, brr };

struct ReplicateVariance {
  VarianceFormula formula = VarianceFormula::bootstrap;
  double fay = 0;  // Fay's coefficient rho of brr, 0 <= rho < 1 (0: plain BRR)
};

struct SurveyDesign {
  std::optional<int> cluster_column;  // -cluster C: rows with the same code share one draw
  std::optional<int> strata_column;   // -strata S: clusters drawn and rescaled within strata
  std::optional<ReplicateColumns> replicate_weights;    // -repweights C:N
  std::optional<ReplicateVariance> replicate_variance;  // -repvariance

  // Whether the bootstrap draws are shared within clusters or rescaled within strata.
  bool resamples_design() const { return cluster_column.has_value() || strata_column.has_value(); }
};

// "bootstrap", "successive_difference", "jackknife1", "brr".
std::string variance_formula_name(VarianceFormula formula);

// The factor of the formula for N replicates (schema/VarianceFormulas.h).
double variance_factor(const ReplicateVariance& variance, int replicates);

// Whether the formula centres the squared deviations on the full-sample estimate (else on the
// replicates' mean).
bool centred_on_full_sample(VarianceFormula formula);
