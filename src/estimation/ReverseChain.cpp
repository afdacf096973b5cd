/*
 * Computes the same five levels in two ways, once from drawn integer categories and once from
 * expected category terms. Each function prepares its row terms first, then runs five collective
 * sums in a fixed order that every process must follow.
 */
#include "estimation/ReverseChain.h"

#include "estimation/IntegratedCategories.h"

ReverseChain reverse_chain(Estimation& year, Estimation& base, const Vector& b_year,
                           const Vector& b_base, const std::vector<int>& c1,
                           const std::vector<int>& c3, int degree) {
  ReverseChain chain;
  chain.base_under_year_hours = base.get_c(year.coefficient_set, year.K);
  // Refers into the result, so the member must stay untouched until the last level has read it.
  const std::vector<int>& c2r = chain.base_under_year_hours;
  const int d = base.design_length;
  chain.levels[0] = year.third_step(b_year, c1, c1, year.design_length, degree);
  chain.levels[1] = base.third_step(b_year, c2r, c2r, d, degree);
  chain.levels[2] = base.third_step(b_base, c2r, c2r, d, degree);
  chain.levels[3] = base.third_step(b_base, c2r, c3, d, degree);
  chain.levels[4] = base.third_step(b_base, c3, c3, d, degree);
  return chain;
}

IntegratedReverseChain integrated_reverse_chain(Estimation& year, Estimation& base,
                                                const Vector& b_year, const Vector& b_base) {
  ExpectedCategories year_side = expected_categories(year, nullptr, 0);
  ExpectedCategories base_side = expected_categories(base, &year.coefficient_set, year.K);
  IntegratedReverseChain chain;
  const int d = base.design_length;
  chain.levels[0] = integrated_third_step(year, b_year, year_side.own, year.design_length);
  chain.levels[1] = integrated_third_step(base, b_year, base_side.other, d);
  chain.levels[2] = integrated_third_step(base, b_base, base_side.other, d);
  // The gate and the category depend on the same V, so this term cannot be built from the two
  // separate means.
  chain.levels[3] = integrated_third_step(base, b_base, base_side.gated, d);
  chain.levels[4] = integrated_third_step(base, b_base, base_side.own, d);
  // Moved out only now, because the levels above still read these vectors.
  chain.year_own = std::move(year_side.own);
  chain.base_under_year_hours = std::move(base_side.other);
  return chain;
}
