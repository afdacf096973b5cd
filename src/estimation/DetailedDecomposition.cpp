/*
 * Reduces each side's rows to one weighted mean design row, then splits the two components of a
 * wage gap by covariate group. The forward and reverse functions differ in which side's mean and
 * coefficients they hold fixed; both end in split_by_group. The means read the side's
 * probabilities and design_length, so the first step and the setting of the design length must
 * come first.
 */
#include "estimation/DetailedDecomposition.h"

#include "foundation/Exchange.h"

Vector term_weighted_design_mean(Estimation& side, const Vector& terms) {
  const int d = side.design_length;
  Vector sums(static_cast<std::size_t>(d) + 1, 0.0);
  Vector row(static_cast<std::size_t>(d));
  for (int i = 0; i < side.n_all; ++i) {
    const double w = side.all_weights[i];
    // A zero term skips forming the row, but its weight still counts below: weights 1, 1, 2, terms
    // 0, 2, 1 and entries 3, 5, 4 give 18 / 4 = 4.5.
    if (terms[i] != 0) {
      side.all_design_row(i, row.data());
      for (int k = 0; k < d; ++k) sums[k] = sums[k] + (terms[i] * row[k]) * w;
    }
    sums[d] = sums[d] + w;
  }
  exchange::sum_vector(side.group, sums, exchange::kTagSampleSums);
  Vector mean(static_cast<std::size_t>(d));
  // Divided after the exchange, since the ratios of separate blocks would not combine into the
  // overall mean.
  for (int k = 0; k < d; ++k) mean[k] = sums[k] / sums[d];
  return mean;
}

Vector category_terms(const std::vector<int>& c) {
  Vector terms(c.size(), 0.0);
  for (std::size_t i = 0; i < c.size(); ++i) {
    if (c[i] >= 1) terms[i] = static_cast<double>(c[i]);
  }
  return terms;
}

Vector category_weighted_design_mean(Estimation& side, const std::vector<int>& c) {
  return term_weighted_design_mean(side, category_terms(c));
}

DetailedSplit split_by_group(const std::vector<CovariateGroup>& groups, const Vector& z_wage,
                             const Vector& b_year, const Vector& b_base, const Vector& z_year,
                             const Vector& z_base, const Vector& b_composition) {
  const std::size_t d = z_wage.size();
  Vector b_change(d);
  Vector z_change(d);
  for (std::size_t k = 0; k < d; ++k) {
    b_change[k] = b_year[k] - b_base[k];
    z_change[k] = z_year[k] - z_base[k];
  }
  return {group_contributions(groups, z_wage, b_change),
          group_contributions(groups, z_change, b_composition)};
}

DetailedSplit forward_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const Vector& e2, const Vector& e3) {
  // Separate statements fix the order of the two exchanges; as function arguments their order
  // would be unspecified.
  const Vector z_year = term_weighted_design_mean(year, e2);
  const Vector z_base = term_weighted_design_mean(base, e3);
  // With means 3 and 2 and coefficients 5 and 4 (year, base), the parts are 3 * 1 and 1 * 4,
  // adding up to 15 - 8 = 7.
  return split_by_group(covariate_groups(year.kx, year.design_length), z_year, b_year, b_base,
                        z_year, z_base, b_base);
}

DetailedSplit reverse_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const Vector& e1, const Vector& e2_reverse) {
  const Vector z_year = term_weighted_design_mean(year, e1);
  const Vector z_base = term_weighted_design_mean(base, e2_reverse);
  // The same numbers give 2 * 1 and 1 * 5 here, again 7 in total.
  return split_by_group(covariate_groups(year.kx, year.design_length), z_base, b_year, b_base,
                        z_year, z_base, b_year);
}

DetailedSplit forward_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const std::vector<int>& c2,
                             const std::vector<int>& c3) {
  return forward_detail(year, base, b_year, b_base, category_terms(c2), category_terms(c3));
}

DetailedSplit reverse_detail(Estimation& year, Estimation& base, const Vector& b_year,
                             const Vector& b_base, const std::vector<int>& c1,
                             const std::vector<int>& c2_reverse) {
  return reverse_detail(year, base, b_year, b_base, category_terms(c1), category_terms(c2_reverse));
}
