#pragma once
// The clusters of each stratum of a table under a survey design (-cluster, -strata), and the
// collapsing of strata that hold a single cluster.
//
// A stratum's share of the bootstrap variance comes from the spread between its clusters' draws;
// a stratum with one cluster has none, since the rescaling to the stratum's total survey weight
// undoes its one draw, so it would add nothing to the variance (as if its cluster had been
// taken with certainty). Such strata are collapsed with a neighbour, the standard treatment of
// lone PSUs when a design is drawn with one PSU per stratum or a domain leaves a stratum with one
// (Wolter 2007, Introduction to Variance Estimation, section 2.5; Rust and Kalton 1987,
// Strategies for collapsing strata for variance estimation, Journal of Official Statistics 3,
// 69-81): the strata are taken in the order of their codes and gathered into groups, a group
// closing as soon as it holds two clusters; a last group of one cluster joins the group before
// it. The draws are then rescaled within the groups; clusters keep their own stratum in their
// identity, so PSU codes that restart within strata stay distinct.
#include <map>
#include <optional>
#include <vector>

#include "foundation/Matrix.h"

struct StratumClusters {
  double stratum = 0;  // the stratum's code (0 without -strata)
  int clusters = 0;    // its clusters (its rows without -cluster)
};

// The strata of `table` in the order of their codes, each with its clusters; one entry of code 0
// for the whole table without a stratum column. Clusters are told apart by (stratum, cluster
// code); without a cluster column every row is a cluster.
std::vector<StratumClusters> clusters_per_stratum(const Matrix& table,
                                                  std::optional<int> cluster_column,
                                                  std::optional<int> strata_column);

// Each stratum code -> the code of the group it is rescaled in (the group's first stratum), by
// the rule above. Strata with two clusters or more that meet no lone one map to themselves.
std::map<double, double> collapsed_strata(const std::vector<StratumClusters>& strata);
