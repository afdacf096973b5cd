/*
 * Counts clusters per stratum, then walks those counts once to map strata to rescaling groups. The
 * second step depends on the ascending code order that the first one's map gives.
 */
#include "data/DesignStrata.h"

#include <set>
#include <utility>

std::vector<StratumClusters> clusters_per_stratum(const Matrix& table,
                                                  std::optional<int> cluster_column,
                                                  std::optional<int> strata_column) {
  std::map<double, std::set<double>> codes;  // stratum -> its cluster codes
  std::map<double, int> rows;                // stratum -> its rows
  for (int i = 0; i < table.rows(); ++i) {
    const double stratum = strata_column ? table(i, *strata_column) : 0.0;
    ++rows[stratum];
    if (cluster_column) codes[stratum].insert(table(i, *cluster_column));
  }
  std::vector<StratumClusters> strata;
  for (const auto& [stratum, count] : rows) {
    // Without a cluster column the row count stands in; with one, the set has already dropped
    // repeated codes.
    strata.push_back({stratum, cluster_column ? static_cast<int>(codes[stratum].size()) : count});
  }
  return strata;
}

std::map<double, double> collapsed_strata(const std::vector<StratumClusters>& strata) {
  std::map<double, double> group_of;
  std::vector<std::pair<double, int>> groups;  // (first stratum, clusters) of each group
  bool open = false;
  for (const StratumClusters& s : strata) {
    if (!open) {
      groups.push_back({s.stratum, 0});
      open = true;
    }
    group_of[s.stratum] = groups.back().first;
    groups.back().second += s.clusters;
    // With cluster counts 1, 1, 3, 1 the first two strata form a group, the third closes its own
    // at once, and the fourth is left open with one cluster, so it is relabelled below to the
    // third's code.
    if (groups.back().second >= 2) open = false;
  }
  // A last group of one cluster joins the group before it.
  if (groups.size() >= 2 && groups.back().second < 2) {
    const double lone = groups.back().first;
    const double into = groups[groups.size() - 2].first;
    for (auto& [stratum, group] : group_of) {
      if (group == lone) group = into;
    }
  }
  return group_of;
}
