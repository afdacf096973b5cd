#include "run/preflight/DesignCheck.h"

#include <cstdio>
#include <vector>

#include "data/DesignStrata.h"
#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {

std::string code(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// The first few codes of `strata`, then how many more.
std::string codes(const std::vector<double>& strata) {
  constexpr std::size_t kShown = 5;
  std::string text;
  for (std::size_t i = 0; i < strata.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : ", ") + code(strata[i]);
  }
  if (strata.size() > kShown) text += " and " + std::to_string(strata.size() - kShown) + " more";
  return text;
}

}  // namespace

std::string check_design_variance(const Matrix& t, const std::string& file,
                                  const RuleOptions& options) {
  if (!options.cluster_column && !options.strata_column) return {};
  const std::vector<StratumClusters> strata =
      clusters_per_stratum(t, options.cluster_column, options.strata_column);
  const std::string unit =
      options.cluster_column ? "cluster (-cluster " + std::to_string(*options.cluster_column) + ")"
                             : "row";
  const std::string strata_option =
      options.strata_column ? "-strata " + std::to_string(*options.strata_column) : "";
  int clusters = 0;
  std::vector<double> lone;
  for (const StratumClusters& s : strata) {
    clusters += s.clusters;
    if (s.clusters == 1) lone.push_back(s.stratum);
  }
  const std::string no_variance =
      ": the bootstrap draws of a design vary only between the clusters of a stratum, so its "
      "variance cannot be estimated from this design";
  if (clusters < 2) {
    throw InputError(file + ": the table holds a single " + unit + no_variance);
  }
  if (lone.size() == strata.size()) {
    throw InputError(file + ": each of its " + std::to_string(strata.size()) + " strata (" +
                     strata_option + ", codes " + codes(lone) + ") holds a single " + unit +
                     no_variance);
  }
  if (lone.empty()) return {};
  return file + ": " + std::to_string(lone.size()) + " of its " + std::to_string(strata.size()) +
         " strata (" + strata_option + ", codes " + codes(lone) + ") hold a single " + unit +
         "; each is collapsed with its neighbour in the order of the stratum codes, the "
         "strata's draws rescaled together (see docs/survey-design.md)";
}

void check_replicate_totals(const Matrix& t, const std::string& file, const RuleOptions& options) {
  if (!options.replicate_columns) return;
  const auto [first, count] = *options.replicate_columns;
  for (int r = 0; r < count; ++r) {
    bool weighs = false;
    for (int i = 0; i < t.rows() && !weighs; ++i) {
      weighs = survey::is_selected(t.row(i)) && t(i, first + r) > 0;
    }
    if (weighs) continue;
    throw InputError(file + ": replicate weight " + std::to_string(r + 1) + " (column " +
                     std::to_string(first + r) + ", -repweights " + std::to_string(first) + ":" +
                     std::to_string(count) +
                     ") is 0 in every selected row (column 9 > 0 and column 10 > 0): its "
                     "replication would weigh no working row and give no estimate; a replicate "
                     "keeps the weight of most rows, so check the columns -repweights names");
  }
}
