#pragma once
// The raw weights of one table's rows in one replication, as the survey design makes them.
//
// - The point estimate: each row's survey weight (-weights C), or 1.
// - The plain bootstrap: survey weight times an exponential draw -ln u per row, u uniform on
//   [0, 1) from the run's engine, two 32-bit outputs per row in table order (the Bayesian
//   bootstrap, Rubin 1981).
// - By cluster (-cluster C): the engine is used exactly as in the plain bootstrap (one draw per
//   row, so every other replication's draws and the stream positions of process groups stay where
//   they are), and every row of a cluster takes the draw of the cluster's first row in table
//   order. Clusters are told apart by their code in column C within their stratum.
// - Within strata (-strata S): clusters as above, and the weights of each stratum rescaled so that
//   their total is the stratum's total survey weight: every stratum keeps its share of the weight,
//   as a stratified design fixes it. A stratum of a single cluster is rescaled together with its
//   neighbour in the order of the codes (collapsed strata, data/DesignStrata.h), since its own
//   rescaling would undo its one draw. A table with one stratum is not rescaled (a common factor
//   changes no estimate, since every sample divides its weights by their mean).
// - Replicate weights (-repweights C:N): replication r takes column C + r as it stands, for every
//   row, and draws nothing.
#include <random>
#include <vector>

#include "foundation/Matrix.h"
#include "run/settings/RunSettings.h"

// Which weights a replication uses: the point estimate's, or those of bootstrap (or replicate)
// replication `replication` (0-based).
struct WeightsOf {
  bool replicate = false;
  int replication = 0;
};

// One raw weight per row of `table`, in table order; draws from `engine` only for a bootstrap
// replication without replicate weights.
std::vector<double> replication_weights(const Matrix& table, const RunSettings& settings,
                                        WeightsOf which, std::mt19937& engine);

// The engine's uniform draws turned into the rows' exponential draws, then shared within clusters
// and rescaled within strata by `design` (-cluster, -strata); `survey` holds each row's survey
// weight (all 1 without -weights). The result is each row's survey weight times its draw.
std::vector<double> design_bootstrap_weights(const Matrix& table, const SurveyDesign& design,
                                             const std::vector<double>& survey,
                                             std::vector<double> draws);
