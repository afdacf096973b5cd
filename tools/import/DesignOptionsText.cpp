/*
 * Builds the estimator option strings for the design columns an import has: one run for replicate
 * weights, one for the bootstrap, both or neither.
 */
#include "DesignOptionsText.h"

namespace importer {

std::vector<DesignRun> design_runs(const DesignColumns& d, bool weighted) {
  const std::string weights = weighted ? "-weights " + std::to_string(survey::kSurveyWeight) : "";
  std::vector<DesignRun> runs;
  if (!d.replicate_names.empty()) {
    // The range is first column, colon, number of weights, not last column: 160 weights from
    // column 23 give "23:160".
    runs.push_back(
        {"replicate_weights", weights + " -repweights " + std::to_string(d.replicate_first) + ":" +
                                  std::to_string(d.replicate_names.size()) + " -repvariance F"});
  }
  if (d.cluster >= 0 || d.stratum >= 0) {
    std::string options = weights + (weights.empty() ? "" : " ") + "-bootstrap 1";
    if (d.cluster >= 0) options += " -cluster " + std::to_string(d.cluster);
    if (d.stratum >= 0) options += " -strata " + std::to_string(d.stratum);
    runs.push_back({"cluster_bootstrap", options});
  }
  return runs;
}

}  // namespace importer
