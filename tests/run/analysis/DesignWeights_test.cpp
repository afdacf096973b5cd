/*
 * Checks the row weights that replication_weights produces for one bootstrap replication when rows
 * are grouped into clusters and strata or bring their own replicate weights. The tests build a
 * small table, switch on design columns in the settings and run a replication from a fixed seed.
 * The engine is handed back with the weights, so a test can compare the random numbers consumed as
 * well as the results. That matters because the design must not shift the random sequence relative
 * to the plain bootstrap.
 */
#include "run/analysis/DesignWeights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace {

// A table of `codes.size()` rows: the model's 20 columns, then the survey weight (20), the
// cluster code (21), the stratum code (22) and two replicate weights (23, 24).
struct DesignRow {
  double weight;
  double cluster;
  double stratum;
};

Matrix design_table(const std::vector<DesignRow>& rows) {
  Matrix t(static_cast<int>(rows.size()), 25);
  for (int i = 0; i < t.rows(); ++i) {
    t(i, 20) = rows[i].weight;
    t(i, 21) = rows[i].cluster;
    t(i, 22) = rows[i].stratum;
    // The two replicate columns hold different values, neither equal to the survey weight, so
    // reading the wrong column is noticed.
    t(i, 23) = 0.5 * i;
    t(i, 24) = 7.0;
  }
  return t;
}

RunSettings bootstrap_settings() {
  RunSettings s;
  s.bootstrap = true;
  s.weights_column = 20;
  return s;
}

constexpr WeightsOf kFirstReplication{true, 0};

// The weights of one replication and the engine's state after it.
struct Drawn {
  std::vector<double> weights;
  std::mt19937 engine;
};

Drawn draw(const Matrix& t, const RunSettings& s, WeightsOf which = kFirstReplication) {
  // The same seed on each call makes two draws comparable. The engine is advanced inside `d`, so
  // its final state is returned too.
  Drawn d{{}, std::mt19937(5489)};
  d.weights = replication_weights(t, s, which, d.engine);
  return d;
}

TEST(DesignWeights, ClustersOfOneAndOneStratumGiveThePlainBootstrapsBits) {
  // Each row has its own cluster code and the stratum is constant, so the design groups nothing.
  // Unequal survey weights make sure that they take part in the comparison.
  const Matrix t = design_table({{2, 1, 9}, {3, 2, 9}, {0.5, 3, 9}, {1, 4, 9}, {4, 5, 9}});
  const Drawn plain = draw(t, bootstrap_settings());
  RunSettings clustered = bootstrap_settings();
  clustered.design.cluster_column = 21;
  RunSettings stratified = clustered;
  stratified.design.strata_column = 22;
  for (const RunSettings& s : {clustered, stratified}) {
    const Drawn d = draw(t, s);
    ASSERT_EQ(d.weights.size(), plain.weights.size());
    for (std::size_t i = 0; i < d.weights.size(); ++i) {
      // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
      EXPECT_EQ(std::memcmp(&d.weights[i], &plain.weights[i], sizeof(double)), 0) << i;
    }
    EXPECT_TRUE(d.engine == plain.engine) << "the engine moves exactly as in the plain bootstrap";
  }
}

TEST(DesignWeights, RowsOfAClusterShareTheDrawOfItsFirstRow) {
  // Rows 0 and 3 form cluster 7, rows 1 and 4 cluster 8 (not adjacent); row 2 is alone. The same
  // cluster code in another stratum (row 5) is another cluster.
  const Matrix t = design_table({{1, 7, 1}, {1, 8, 1}, {1, 9, 1}, {1, 7, 1}, {1, 8, 1}, {1, 7, 2}});
  RunSettings s = bootstrap_settings();
  s.design.cluster_column = 21;
  s.design.strata_column = 22;
  Drawn d{{}, std::mt19937(5489)};
  const Matrix plain_table =
      design_table({{1, 1, 1}, {1, 2, 1}, {1, 3, 1}, {1, 4, 1}, {1, 5, 1}, {1, 6, 1}});
  // With distinct rows and unit weights this gives the draw belonging to each row, up to one
  // common factor. That factor cancels in the ratios below.
  const std::vector<double> row_draws =
      replication_weights(plain_table, bootstrap_settings(), kFirstReplication, d.engine);
  const Drawn shared = draw(t, s);
  EXPECT_TRUE(shared.engine == d.engine) << "still one draw per row";
  EXPECT_EQ(shared.weights[0], shared.weights[3]);
  EXPECT_EQ(shared.weights[1], shared.weights[4]);
  // Stratum 1 (rows 0 to 4) is rescaled by one factor: the ratios are those of the first rows'
  // draws.
  EXPECT_DOUBLE_EQ(shared.weights[1] / shared.weights[0], row_draws[1] / row_draws[0]);
  EXPECT_DOUBLE_EQ(shared.weights[2] / shared.weights[0], row_draws[2] / row_draws[0]);
  // Row 5 has the cluster code of row 0, so the two would be equal if clusters were matched by
  // code alone.
  EXPECT_NE(shared.weights[5], shared.weights[0]);
}

TEST(DesignWeights, EachStratumKeepsItsShareOfTheWeight) {
  // The strata are interleaved and their survey totals are 6, 7 and 6. Cluster 3 has two rows, and
  // code 6 occurs in strata 1 and 3.
  const Matrix t = design_table(
      {{2, 1, 1}, {3, 2, 1}, {1, 3, 2}, {1, 3, 2}, {5, 4, 2}, {4, 5, 3}, {1, 6, 1}, {2, 6, 3}});
  RunSettings s = bootstrap_settings();
  s.design.cluster_column = 21;
  s.design.strata_column = 22;
  for (int replication = 0; replication < 5; ++replication) {
    std::mt19937 engine(5489 + replication);
    const std::vector<double> w = replication_weights(t, s, kFirstReplication, engine);
    std::map<double, double> drawn, survey;
    for (int i = 0; i < t.rows(); ++i) {
      drawn[t(i, 22)] += w[i];
      survey[t(i, 22)] += t(i, 20);
    }
    for (const auto& [stratum, total] : survey) {
      // The tolerance is relative to the total because rescaling and summing doubles leaves a
      // small rounding error.
      EXPECT_NEAR(drawn[stratum], total, 1e-12 * total) << "stratum " << stratum;
    }
  }
}

TEST(DesignWeights, ReplicateWeightsReplaceTheDrawsAndDrawNothing) {
  const Matrix t = design_table({{2, 1, 1}, {3, 2, 1}, {1, 3, 2}});
  RunSettings s = bootstrap_settings();
  s.design.replicate_weights = ReplicateColumns{23, 2};
  for (int r = 0; r < 2; ++r) {
    const Drawn d = draw(t, s, WeightsOf{true, r});
    // Replicate weights are taken as they are and not multiplied by the survey weight: row 0 has
    // survey weight 2, but its first replicate is 0.
    for (int i = 0; i < t.rows(); ++i) EXPECT_EQ(d.weights[i], t(i, 23 + r));
    EXPECT_TRUE(d.engine == std::mt19937(5489));
  }
  // The point estimate keeps the survey weight.
  const Drawn point = draw(t, s, WeightsOf{false, 0});
  for (int i = 0; i < t.rows(); ++i) EXPECT_EQ(point.weights[i], t(i, 20));
  EXPECT_TRUE(point.engine == std::mt19937(5489));
}

}  // namespace
