#include "estimation/ReverseChain.h"

ReverseChain reverse_chain(Estimation& year, Estimation& base, const Vector& b_year,
                           const Vector& b_base, const std::vector<int>& c1,
                           const std::vector<int>& c3, int degree) {
  ReverseChain chain;
  chain.base_under_year_hours = base.get_c(year.coefficient_set, year.K);
  const std::vector<int>& c2r = chain.base_under_year_hours;
  const int d = base.design_length;
  chain.levels[0] = year.third_step(b_year, c1, c1, year.design_length, degree);
  chain.levels[1] = base.third_step(b_year, c2r, c2r, d, degree);
  chain.levels[2] = base.third_step(b_base, c2r, c2r, d, degree);
  chain.levels[3] = base.third_step(b_base, c2r, c3, d, degree);
  chain.levels[4] = base.third_step(b_base, c3, c3, d, degree);
  return chain;
}
