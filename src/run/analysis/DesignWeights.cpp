#include "run/analysis/DesignWeights.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "data/DesignStrata.h"

namespace {

std::vector<double> survey_weights(const Matrix& table, const RunSettings& s) {
  std::vector<double> survey(table.rows(), 1.0);
  if (s.weights_column) {
    for (int i = 0; i < table.rows(); ++i) survey[i] = table(i, *s.weights_column);
  }
  return survey;
}

}  // namespace

std::vector<double> design_bootstrap_weights(const Matrix& table, const SurveyDesign& design,
                                             const std::vector<double>& survey,
                                             std::vector<double> draws) {
  const int n = table.rows();
  const auto stratum_of = [&](int i) {
    return design.strata_column ? table(i, *design.strata_column) : 0.0;
  };
  // Every row of a cluster takes the draw of the cluster's first row in table order.
  if (design.cluster_column) {
    std::map<std::pair<double, double>, double> first_draw;
    for (int i = 0; i < n; ++i) {
      const auto [at, added] =
          first_draw.try_emplace({stratum_of(i), table(i, *design.cluster_column)}, draws[i]);
      draws[i] = at->second;
    }
  }
  std::vector<double> weights(n);
  bool overflowed = false;
  for (int i = 0; i < n; ++i) {
    weights[i] = survey[i] * draws[i];
    if (std::isinf(weights[i]) && std::isfinite(survey[i])) overflowed = true;
  }
  // A survey weight near the top of the double range times a draw above 1 can overflow: the
  // survey weights are then taken relative to the largest (a common factor changes no estimate).
  std::vector<double> relative;
  if (overflowed) {
    double largest = 0.0;
    for (int i = 0; i < n; ++i) largest = std::max(largest, survey[i]);
    relative.resize(n);
    for (int i = 0; i < n; ++i) {
      relative[i] = survey[i] / largest;
      weights[i] = relative[i] * draws[i];
    }
  }
  const std::vector<double>& base = overflowed ? relative : survey;
  if (!design.strata_column) return weights;

  // Each stratum's weights are scaled to its total survey weight; both totals are summed in
  // table order. A stratum of one cluster is rescaled together with its neighbour
  // (collapsed_strata), since alone its rescaling would undo its cluster's draw.
  std::map<double, double> group_of =
      collapsed_strata(clusters_per_stratum(table, design.cluster_column, design.strata_column));
  const auto group = [&](int i) { return group_of[stratum_of(i)]; };
  std::map<double, std::pair<double, double>> totals;  // group -> (survey, drawn)
  for (int i = 0; i < n; ++i) {
    std::pair<double, double>& t = totals[group(i)];
    t.first += base[i];
    t.second += weights[i];
  }
  if (totals.size() < 2) return weights;
  std::map<double, double> factor;
  for (const auto& [stratum, t] : totals) factor[stratum] = t.first / t.second;
  for (int i = 0; i < n; ++i) weights[i] = weights[i] * factor[group(i)];
  return weights;
}

std::vector<double> replication_weights(const Matrix& table, const RunSettings& s, WeightsOf which,
                                        std::mt19937& engine) {
  const int n = table.rows();
  const SurveyDesign& design = s.design;
  if (which.replicate && design.replicate_weights) {
    const int column = design.replicate_weights->first + which.replication;
    std::vector<double> weights(n);
    for (int i = 0; i < n; ++i) weights[i] = table(i, column);
    return weights;
  }
  if (!which.replicate) return survey_weights(table, s);

  // Every process draws for every row, not only its block, so all engines stay identical.
  std::uniform_real_distribution<double> uniform;
  if (!design.resamples_design()) {
    std::vector<double> weights(n);
    for (int i = 0; i < n; ++i) {
      const double draw = -std::log(uniform(engine));
      weights[i] = s.weights_column ? table(i, *s.weights_column) * draw : draw;
    }
    return weights;
  }
  std::vector<double> draws(n);
  for (int i = 0; i < n; ++i) draws[i] = -std::log(uniform(engine));
  return design_bootstrap_weights(table, design, survey_weights(table, s), std::move(draws));
}
