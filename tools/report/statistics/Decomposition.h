#pragma once
// The decomposition of a year's change in mean modelled earnings from the base year.
//
// The program's five estimates of a year Y against the base year B are
//   r1  Y's fitted mean: Y's people, Y's hours model, Y's wage coefficients;
//   r2  as r1, but a person counts only if B's hours model also gives a positive hours category;
//   r3  Y's people and wage coefficients, hours categories from B's hours model;
//   r4  as r3, with B's wage coefficients;
//   r5  B's fitted mean: B's people, hours model and wage coefficients.
// The total change r1 - r5 splits exactly into four steps, each switching one ingredient from B to
// Y:
//   participation  = r1 - r2   (who works)
//   hours          = r2 - r3   (how many hours those who work put in)
//   wage structure = r3 - r4   (the prices of characteristics: the wage coefficients)
//   composition    = r4 - r5   (the characteristics of the people themselves)
// and the first two together, the hours distribution as a whole r1 - r3 (who works and how
// much): the split between them rests on which row two noisy participation models disagree
// about, the sum does not, so its bias is a fraction of either part's.
// and each component's share of the total is component / (r1 - r5).
#include <array>
#include <string>
#include <string_view>

#include "report/inputs/Levels.h"

// The estimates and components of one year, in report order.
enum Quantity : int {
  kR1,
  kR2,
  kR3,
  kR4,
  kR5,
  kTotalChange,
  kParticipation,
  kHours,
  kWageStructure,
  kComposition,
  kParticipationShare,
  kHoursShare,
  kWageStructureShare,
  kCompositionShare,
  kHoursDistribution,  // r1 - r3: participation and hours together
  kQuantityCount
};

using Quantities = std::array<double, kQuantityCount>;

// Whether the coverage suite (bench/coverage, docs/inference.md) found no interval kind that
// covers the quantity at close to its nominal level, for the participation/hours split the run
// made (its -split; kSplitReliability in Decomposition.cpp): with split 1 the hours component
// r2 - r3 and its share, whose estimate carries a bias (the participation component's, the other
// way) that the bootstrap measures only in part; with split 2 none. Every output marks them.
bool unreliable_quantity(int quantity, int split);
// The same for the split of the runs the report reads (set_reported_split; 1 until set).
bool unreliable_quantity(int quantity);
// The split (-split 1 or 2) of the runs the report reads, which every output's marks follow.
void set_reported_split(int split);
int reported_split();

// Column name of a quantity in the CSV ("r1", "participation", "hours_share", ...).
std::string_view quantity_name(int quantity);

// Heading of a quantity for tables and chart legends ("Participation", "Hours share", ...).
std::string_view quantity_label(int quantity);

// The order of the chain of five levels a run computed (its -order). The forward chain is the one
// above; the reverse chain (-order 2) takes composition first:
//   L1  Y's fitted mean (as r1);
//   L2  B's people under Y's hours model and Y's wage coefficients;
//   L3  as L2 with B's wage coefficients;
//   L4  B's people, hours categories and wage coefficients, a person counting only if Y's hours
//       model also gives a positive hours category;
//   L5  B's fitted mean (as r5);
// so composition = L1 - L2, wage structure = L2 - L3, hours = L3 - L4, participation = L4 - L5.
enum class ChainOrder { kForward = 1, kReverse = 2 };

// Heading of level k (0..4) of the chain: "r2 base participation", or for the reverse chain
// "L2 base people".
std::string_view level_label(int k, ChainOrder order);

// The difference of levels that gives a component ("r1 - r2"; "L4 - L5" in the reverse chain).
std::string_view component_formula(int quantity, ChainOrder order);

// The short name of level k (0..4): "r2", or "L2" in the reverse chain.
std::string_view level_name(int k, ChainOrder order);

// The total change as the sum of the components in the order the chain switches them to the base
// year, each with its difference of levels: "total change r1 - r5 = participation (r1 - r2) +
// hours (r2 - r3) + wage structure (r3 - r4) + composition (r4 - r5)"; in the reverse chain
// "total change L1 - L5 = composition (L1 - L2) + wage structure (L2 - L3) + hours (L3 - L4) +
// participation (L4 - L5)".
std::string chain_sum(ChainOrder order);

// All quantities of one set of five levels. A share is NaN (undefined) when the total change is
// zero or not a finite number, so that no infinity is ever reported; a NaN level makes every
// quantity it enters NaN.
Quantities decompose(const Levels& levels, ChainOrder order = ChainOrder::kForward);
