#pragma once
// The detailed decomposition: the wage-structure and composition components split by covariate
// group.
//
// The wage equation is linear in the design row x and the third step's mean is linear in the
// coefficients, so with z(c) the weighted mean of c_i x_i over a side's all-rows sample (a row in
// category 0 counts with 0; the denominator runs over every row, as in the third step)
//   wage structure  r3 - r4 = z_Y(c2) . (bY - bB)
//   composition     r4 - r5 = (z_Y(c2) - z_B(c3)) . bB
// and, in the reverse order of the chain (ReverseChain.h),
//   wage structure  L2 - L3 = z_B(c2') . (bY - bB)
//   composition     L1 - L2 = (z_Y(c1) - z_B(c2')) . bY,
// each a sum over the entries of the design row that the covariate groups split exactly
// (CovariateGroups.h). With -integrate 1 the categories are the expected categories over each
// row's PIT interval (IntegratedCategories.h), the terms the integrated third step uses, so the
// split adds up to the integrated components in the same way.
#include <vector>

#include "estimation/CovariateGroups.h"
#include "estimation/Estimation.h"

// z(c) over the side's all-rows sample: sum_i w_i [c_i >= 1] c_i x_i / sum_i w_i, every entry of
// the design row, each process summing its block in row order and the totals added in rank order
// (one message of d + 1 doubles, the weights' sum last). Collective.
Vector category_weighted_design_mean(Estimation& side, const std::vector<int>& c);

// The same mean with real row terms e_i in place of the categories: sum_i w_i e_i x_i / sum_i w_i,
// a row with e_i = 0 adding to the denominator only (as category 0 does). Collective.
Vector term_weighted_design_mean(Estimation& side, const Vector& terms);

// [c_i >= 1] c_i as real row terms.
Vector category_terms(const std::vector<int>& c);

// Per covariate group (covariate_groups order), the two components' contributions.
struct DetailedSplit {
  std::vector<double> wage_structure;
  std::vector<double> composition;
};

// wage structure by group of z_wage . (b_year - b_base); composition by group of
// (z_year - z_base) . b_composition.
DetailedSplit split_by_group(const std::vector<CovariateGroup>& groups, const Vector& z_wage,
                             const Vector& b_year, const Vector& b_base, const Vector& z_year,
                             const Vector& z_base, const Vector& b_composition);

// The split of the forward chain: z_Y(c2) and z_B(c3), year side first. Collective.
DetailedSplit forward_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const std::vector<int>& c2,
                             const std::vector<int>& c3);

// The split of the reverse chain: z_Y(c1), then z_B(c2') with c2' the base rows' categories under
// the year's hours logits. Collective.
DetailedSplit reverse_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const std::vector<int>& c1,
                             const std::vector<int>& c2_reverse);

// The two splits with real row terms (the expected categories of -integrate 1): e2 and e3 stand
// for c2 and c3, e1 and e2_reverse for c1 and c2'. Collective.
DetailedSplit forward_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const Vector& e2, const Vector& e3);
DetailedSplit reverse_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const Vector& e1, const Vector& e2_reverse);
