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

#include "report/inputs/ReplicateFormula.h"
#include "report/statistics/BootstrapStatistics.h"

// The method of a run's standard errors as every output names it: "bootstrap", "bootstrap by
// cluster within strata" (also "by cluster", "within strata"), "replicate weights (Fay BRR,
// ρ = 0.5)", "replicate weights (BRR)", "successive-difference replicate weights", "replicate
// weights (JK1 jackknife)", "replicate weights (bootstrap)".
std::string variance_method(const std::optional<ReplicateFormula>& formula, bool clusters,
                            bool strata);

// The summary of one quantity from its replicate estimates (finite ones only, as for bootstrap
// draws): the estimate is `point` when given, else the replicates' mean; the replication count is
// the number of replicates used and N in the factor.
Summary summarise_replicates(std::span<const double> replicates, std::optional<double> point,
                             const ReplicateFormula& formula);
