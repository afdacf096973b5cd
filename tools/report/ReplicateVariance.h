#pragma once
// Standard errors from a survey's replicate weights. A run with -repweights holds, per year, one
// replication per replicate weight; the run record names the variance formula the survey's
// documentation gives for them, whose factors and centres are the one table of
// schema/VarianceFormulas.h (the estimator names them from it in the record). N is the number of
// replicates used.
// Without a full-sample estimate (no results table) the squared deviations are taken from the
// replicates' mean. The interval is the normal one, theta -/+ 1.959963984540054 sqrt(v): the
// replicates are not draws from the estimate's sampling distribution (a successive-difference or
// BRR replicate is a half-sample, a JK1 replicate nearly the whole sample), so their quantiles
// give no interval, and percentile, basic or bias-corrected intervals do not apply (nor does the
// bootstrap bias, which stays NaN).
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "BootstrapStatistics.h"
#include "RunRecord.h"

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

// The summary of one quantity from its replicate estimates (finite ones only, as for bootstrap
// draws): the estimate is `point` when given, else the replicates' mean; the replication count is
// the number of replicates used and N in the factor.
Summary summarise_replicates(std::span<const double> replicates, std::optional<double> point,
                             const ReplicateFormula& formula);

// The replicate formula of the first record that has one. Raises InputError naming the record
// when the formula is not one the report knows.
std::optional<ReplicateFormula> replicate_formula_of(const std::vector<RunRecord>& records);
