#pragma once
// The covariate groups of a design row: which entries of the wage equation's regressors belong to
// which covariate, for the detailed decomposition of the wage-structure and composition
// components.
//
// Design row (kx = M + 35 X-row entries, then the X row times the first-step probability p, then
// p^2, ..., p^degree):
//   0            constant
//   1..5         education: the five dummies of codes 2..6, centred on their sample shares
//   6            non-white (column 18)        7   married (column 17)
//   8..11        experience quartic x, x^2/100, x^3/1000, x^4/10000
//   12..31       education x experience: for code 2..6 in turn, x d, x^2 d/100, x^3 d/1000,
//                x^4 d/10000
//   32..35       column-3 group indicators (codes 3, 4, 5, 6)
//   36..kx-1     region indicators (codes 2..M)
//   kx..         selection terms: the X row times p, and the powers of p
#include <string>
#include <vector>

// The indicators of one categorical covariate but its left-out category, each multiplied by the
// same factor (1 for a main effect, a power of experience for an interaction). `parent` is the
// entry that holds the factor itself (the constant for a main effect) when the indicators are
// plain 0/1, and -1 when they are centred on their shares: the centred indicators of all
// categories, the left-out one included, then sum to zero in every row.
struct IndicatorBlock {
  std::vector<int> entries;
  int parent = -1;
};

struct CovariateGroup {
  std::string name;
  std::vector<int> entries;  // every entry of the design row that the group holds
  // Blocks of categorical indicators among the entries, whose contributions are normalised so
  // that they do not depend on the left-out category; the other entries count as they are.
  std::vector<IndicatorBlock> blocks;
};

// The nine groups of a design row of length d1 over an X row of kx entries, in the order: constant,
// education, experience, education_x_experience, married, non_white, column3_group, region,
// selection. Every entry 0..d1-1 belongs to exactly one group (region is empty when M = 1).
std::vector<CovariateGroup> covariate_groups(int kx, int d1);
inline constexpr int kCovariateGroupCount = 9;

// Per group, the value of z . b split by group, with the categorical blocks normalised
// (Gardeazabal and Ugidos 2004; Yun 2005): a block's coefficients b_j are taken as deviations
// b_j - m from their mean effect m = sum_j b_j / (J + 1) over all J + 1 categories (the left-out
// category's effect is 0), the left-out category enters with the coefficient -m and with the
// value z_parent - sum_j z_j (plain indicators) or -sum_j z_j (centred ones), and m z_parent moves
// to the group of the parent entry, the constant adjusted. The groups add up to z . b (in exact
// arithmetic), and a group's value is the same whichever category of a covariate is left out.
// For the education dummies, centred on their shares, the normalised value is the value of the
// entries as they are: centred indicators of all categories sum to zero, so the deviations change
// nothing; it matters for the plain 0/1 indicators of column 3 and of the region.
std::vector<double> group_contributions(const std::vector<CovariateGroup>& groups,
                                        const std::vector<double>& z, const std::vector<double>& b);
