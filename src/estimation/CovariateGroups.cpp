/*
 * Maps positions of a design row to named covariate groups and splits a dot product z . b over
 * them. covariate_groups turns the fixed index layout into entry lists, with an indicator block
 * wherever coefficients need normalising. group_contributions then applies those lists and blocks
 * to a z and a b of equal length, returning values in the order of the groups it was given.
 */
#include "estimation/CovariateGroups.h"

#include <numeric>

#include "foundation/RuntimeException.h"

namespace {

constexpr int kConstant = 0;
constexpr int kFirstEducation = 1;
constexpr int kEducationCodes = 5;
constexpr int kNonWhite = 6;
constexpr int kMarried = 7;
constexpr int kFirstExperience = 8;
constexpr int kQuarticTerms = 4;
constexpr int kFirstInteraction = 12;
constexpr int kFirstColumn3 = 32;
constexpr int kColumn3Codes = 4;
constexpr int kFirstRegion = 36;

// Half-open, so first == end gives an empty vector, which is how region ends up empty at kx = 36.
std::vector<int> range(int first, int end) {
  std::vector<int> r;
  for (int k = first; k < end; ++k) r.push_back(k);
  return r;
}

}  // namespace

std::vector<CovariateGroup> covariate_groups(int kx, int d1) {
  if (kx < kFirstRegion - 1 || d1 < 2 * kx) {
    throw RuntimeException("a design row of " + std::to_string(d1) + " entries over " +
                           std::to_string(kx) + " regressors has no covariate groups");
  }
  std::vector<CovariateGroup> groups;
  groups.push_back({"constant", {kConstant}, {}});
  const std::vector<int> education = range(kFirstEducation, kFirstEducation + kEducationCodes);
  groups.push_back({"education", education, {{education, -1}}});
  groups.push_back({"experience", range(kFirstExperience, kFirstExperience + kQuarticTerms), {}});
  // One centred block per power of experience: x^q d_2, ..., x^q d_6.
  CovariateGroup interactions{
      "education_x_experience", range(kFirstInteraction, kFirstColumn3), {}};
  // The interactions are stored code by code, so one power's indicators lie kQuarticTerms apart: q
  // = 0 collects 12, 16, 20, 24, 28.
  for (int q = 0; q < kQuarticTerms; ++q) {
    IndicatorBlock block;
    for (int j = 0; j < kEducationCodes; ++j) {
      block.entries.push_back(kFirstInteraction + kQuarticTerms * j + q);
    }
    interactions.blocks.push_back(block);
  }
  groups.push_back(interactions);
  groups.push_back({"married", {kMarried}, {}});
  groups.push_back({"non_white", {kNonWhite}, {}});
  const std::vector<int> column3 = range(kFirstColumn3, kFirstColumn3 + kColumn3Codes);
  groups.push_back({"column3_group", column3, {{column3, kConstant}}});
  const std::vector<int> region = range(kFirstRegion, kx);
  CovariateGroup regions{"region", region, {}};
  if (!region.empty()) regions.blocks.push_back({region, kConstant});
  groups.push_back(regions);
  // The control-function terms count as one group: reparametrising a categorical covariate moves
  // weight only between entries of this group, so its total needs no normalisation.
  groups.push_back({"selection", range(kx, d1), {}});
  return groups;
}

std::vector<double> group_contributions(const std::vector<CovariateGroup>& groups,
                                        const std::vector<double>& z,
                                        const std::vector<double>& b) {
  // Needed to find the group that receives a block's mean effect, so every parent entry must
  // belong to a group.
  std::vector<int> group_of(z.size(), -1);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (int k : groups[g].entries) group_of[k] = static_cast<int>(g);
  }
  std::vector<double> out(groups.size(), 0.0);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::vector<bool> in_block(z.size(), false);
    for (const IndicatorBlock& block : groups[g].blocks) {
      double coefficient_sum = 0;
      double value_sum = 0;
      for (int k : block.entries) {
        coefficient_sum += b[k];
        value_sum += z[k];
        in_block[k] = true;
      }
      // With b = 0.2, 0.4, 0, 0.2 the mean effect is 0.8 / 5 = 0.16. A row in the second category
      // with parent 1 gives 0.24 here and 0.16 to the parent's group, together 0.4; a left-out row
      // gives -0.16 and 0.16, together 0.
      const double mean_effect = coefficient_sum / static_cast<double>(block.entries.size() + 1);
      const double left_out_value = (block.parent >= 0 ? z[block.parent] : 0.0) - value_sum;
      double part = left_out_value * -mean_effect;
      for (int k : block.entries) part += z[k] * (b[k] - mean_effect);
      out[g] += part;
      // Added rather than assigned, because the constant's group already holds its own term and
      // both the column-3 and region blocks add to it.
      if (block.parent >= 0) out[group_of[block.parent]] += z[block.parent] * mean_effect;
    }
    for (int k : groups[g].entries) {
      if (!in_block[k]) out[g] += z[k] * b[k];
    }
  }
  return out;
}
