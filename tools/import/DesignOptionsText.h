#pragma once
// The estimator options that use an import's survey-design columns, as the summary prints them
// and import.json records them. The replicate weights and the bootstrap by cluster within strata
// are two separate ways to the standard errors (the estimator refuses -repweights with -cluster
// or -strata), so each gets its own list. The variance formula of the replicate weights is the
// agency's and the extract does not say which it is: the options hold "-repvariance F" for the
// user to fill in.
#include <string>
#include <vector>

#include "RowMapper.h"

namespace importer {

struct DesignRun {
  std::string name;     // "replicate_weights", "cluster_bootstrap"
  std::string options;  // "-weights 20 -repweights 23:160 -repvariance F"
};

std::vector<DesignRun> design_runs(const DesignColumns& design, bool weighted);

// What the F of -repvariance F stands for, in one line.
inline constexpr const char* kVarianceFormulaNote =
    "F is the variance formula the survey's documentation gives for its replicate weights: "
    "bootstrap, sdr (successive difference), jk1, brr or fay:RHO; the extract does not say which, "
    "so choose it from the documentation";

}  // namespace importer
