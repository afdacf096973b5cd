#pragma once
// Counterfactual hours categories with the base year's hours model evaluated at the base year's
// centring (-basecentring 1).
//
// The Z rows hold the column-14 dummies centred at each sample's own shares, d_j = 1[code = j] -
// s_j, and their products with the column-19 polynomial (x d_j, x^2 d_j / 100, x^3 d_j / 1000,
// x^4 d_j / 10000). The base year's logits were fitted on rows centred at the base year's shares;
// applied to the year's rows centred at the year's shares, every row's linear predictor moves by
// sum_j b_j (s_j^B - s_j^Y) (times the polynomial for the products): a shift that is small with
// moderate coefficients and runs to hundreds when a sparse base-year cell is nearly separated
// (estimation/Extrapolation.h). Here each year row is re-centred at the base year's shares
// before the base year's logits see it, so a year row with code j gets what a base-year row with
// the same characteristics gets. The estimates r2 to r4 then differ from the default ones in
// every sample (the default keeps the year's own centring).
#include <vector>

#include "estimation/Estimation.h"
#include "foundation/Exchange.h"
#include "foundation/Matrix.h"

// The shares s_2 .. s_6 of column 14 that the side's all-rows Z rows are centred at. Collective
// (one vector exchange): a process with no rows contributes nothing.
std::vector<double> centring_shares(const Estimation& side, ProcessGroup group);

// The year side's all-rows Z rows re-centred at the base year's shares, for the base year's
// logits. Collective.
Matrix base_centred_z(const Estimation& year, const Estimation& base, ProcessGroup group);

// c2 of the year side with the year's rows re-centred at the base year's shares: the first j with
// PIT <= Lambda(z' b_j) under the base side's logits, or K when none. Collective.
std::vector<int> base_centred_categories(const Estimation& year, const Estimation& base,
                                         ProcessGroup group);
