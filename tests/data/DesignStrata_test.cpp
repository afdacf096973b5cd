#include "data/DesignStrata.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A table of (cluster, stratum) rows in columns 0 and 1.
Matrix design_table(const std::vector<std::pair<double, double>>& rows) {
  Matrix t(static_cast<int>(rows.size()), 2);
  for (int i = 0; i < t.rows(); ++i) {
    t(i, 0) = rows[i].first;
    t(i, 1) = rows[i].second;
  }
  return t;
}

TEST(DesignStrata, CountsClustersWithinStrataAndRowsWithoutAClusterColumn) {
  // PSU codes restart within strata: cluster 1 of stratum 1 and of stratum 2 are two clusters.
  const Matrix t = design_table({{1, 1}, {2, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}});
  const std::vector<StratumClusters> by_cluster = clusters_per_stratum(t, 0, 1);
  ASSERT_EQ(by_cluster.size(), 3u);
  EXPECT_EQ(by_cluster[0].clusters, 2);
  EXPECT_EQ(by_cluster[1].clusters, 1);
  EXPECT_EQ(by_cluster[2].clusters, 3);
  const std::vector<StratumClusters> by_row = clusters_per_stratum(t, std::nullopt, 1);
  EXPECT_EQ(by_row[0].clusters, 3);
  const std::vector<StratumClusters> whole = clusters_per_stratum(t, 0, std::nullopt);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].clusters, 3);
}

TEST(DesignStrata, LoneStrataJoinTheirNeighbourInCodeOrder) {
  struct Case {
    std::vector<StratumClusters> strata;
    std::map<double, double> groups;
  };
  const std::vector<Case> cases = {
      // No lone stratum: every stratum its own group.
      {{{1, 2}, {2, 3}, {3, 2}}, {{1, 1}, {2, 2}, {3, 3}}},
      // A lone stratum joins the one after it.
      {{{1, 1}, {2, 3}, {3, 2}}, {{1, 1}, {2, 1}, {3, 3}}},
      // Two lone strata in a row make a group of two clusters.
      {{{1, 2}, {5, 1}, {7, 1}, {9, 4}}, {{1, 1}, {5, 5}, {7, 5}, {9, 9}}},
      // A lone last stratum joins the group before it.
      {{{1, 2}, {2, 2}, {3, 1}}, {{1, 1}, {2, 2}, {3, 2}}},
      {{{1, 1}, {2, 1}, {3, 1}}, {{1, 1}, {2, 1}, {3, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(collapsed_strata(c.strata), c.groups);
  }
}

}  // namespace
