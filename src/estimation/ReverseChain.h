#pragma once
// The five levels of the decomposition in the reverse order: composition first. Mirroring the
// forward chain (participation, hours, wage structure, composition), it starts from the year and
// moves to the base year's people first and to the base year's participation last:
//   L1  the year's fitted mean earnings (the year's people, hours logits and wage coefficients),
//       the forward r1: T_Y(bY, c1, c1);
//   L2  the base year's people under the year's hours logits and wage coefficients:
//       T_B(bY, c2', c2'), c2' the base rows' categories under the year's hours logits;
//   L3  as L2 with the base year's wage coefficients: T_B(bB, c2', c2');
//   L4  the base year's hours categories and wage coefficients, a row counting only when the
//       year's hours logits also give it positive hours: T_B(bB, c2', c3);
//   L5  the base year's fitted mean earnings, the forward r5: T_B(bB, c3, c3).
// So L1 - L2 is composition, L2 - L3 wage structure, L3 - L4 hours and L4 - L5 participation.
#include <array>
#include <vector>

#include "estimation/Estimation.h"

struct ReverseChain {
  std::array<double, 5> levels{};
  std::vector<int> base_under_year_hours;  // c2'
};

// c1: the year side's own categories; c3: the base side's own. Collective (five third steps, in
// the order L1 to L5).
ReverseChain reverse_chain(Estimation& year, Estimation& base, const Vector& b_year,
                           const Vector& b_base, const std::vector<int>& c1,
                           const std::vector<int>& c3, int degree);

// The reverse chain with every category term as its exact expectation over the row's PIT
// interval (-integrate 1, IntegratedCategories.h): the same five levels with E[c1] on the year
// side and, on the base side, E[c2'] for L2 and L3, E[[c2' >= 1] c3] for L4 and E[c3] for L5.
struct IntegratedReverseChain {
  std::array<double, 5> levels{};
  Vector year_own;               // E[c1]
  Vector base_under_year_hours;  // E[c2']
};

// Collective (five integrated third steps, in the order L1 to L5).
IntegratedReverseChain integrated_reverse_chain(Estimation& year, Estimation& base,
                                                const Vector& b_year, const Vector& b_base);
