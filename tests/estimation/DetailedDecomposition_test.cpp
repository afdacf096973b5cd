// The detailed decomposition and the reverse chain in a group of one process: the covariate
// groups add up to the wage-structure and composition components of both orders, their
// normalised contributions do not depend on which category of a covariate is left out, and the
// reverse chain's levels are the counterfactuals they are defined to be.
#include "estimation/DetailedDecomposition.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "estimation/CovariateGroups.h"
#include "estimation/ReverseChain.h"
#include "foundation/Logistic.h"
#include "support/CaseName.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"

namespace {

struct Side : EstimationSide {
  explicit Side(const Matrix& table)
      : EstimationSide(table, ProcessGroup{0, 1, {}}, std::vector<double>(table.rows(), 1.0)) {}
};

double total(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// |a - b| within `relative` of |b|.
::testing::AssertionResult close(double a, double b, double relative) {
  if (std::fabs(a - b) <= relative * std::fabs(b)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " and " << b << " differ by " << std::fabs(a - b)
                                       << ", more than " << relative << " of " << std::fabs(b);
}

// Both sides through every step of a replication, as the year analysis runs them.
struct Replicated {
  Side year;
  Side base;
  Vector b_year, b_base;
  std::vector<int> c1, c2, c3;
  double r3 = 0, r4 = 0, r5 = 0;

  Replicated(const Matrix& year_table, const Matrix& base_table)
      : year(year_table), base(base_table) {
    Estimation& y = year.estimation;
    Estimation& b = base.estimation;
    b.first_step();
    y.first_step();
    int n_year = 0, n_base = 0;
    y.set_x1(1, &n_year);
    b.set_x1(1, &n_base);
    y.set_x1_a(1);
    b.set_x1_a(1);
    c1 = y.get_c(y.coefficient_set, y.K);
    c2 = y.get_c(b.coefficient_set, b.K);
    c3 = b.get_c(b.coefficient_set, b.K);
    b_year = y.get_beta_2(n_year);
    b_base = b.get_beta_2(n_base);
    r3 = y.third_step(b_year, c2, c2, y.design_length, 1);
    r4 = y.third_step(b_base, c2, c2, y.design_length, 1);
    r5 = b.third_step(b_base, c3, c3, b.design_length, 1);
  }
};

TEST(CovariateGroups, EveryDesignEntryBelongsToOneGroup) {
  for (int kx : {36, 38}) {
    const int d1 = 2 * kx;
    const std::vector<CovariateGroup> groups = covariate_groups(kx, d1);
    ASSERT_EQ(groups.size(), 9u);
    std::vector<int> seen(d1, 0);
    for (const CovariateGroup& g : groups) {
      for (int k : g.entries) ++seen[k];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), d1) << "kx " << kx;
    EXPECT_EQ(groups[7].name, "region");
    EXPECT_EQ(groups[7].entries.size(), static_cast<std::size_t>(kx - 36));
  }
}

// The groups of both orders add up to their components as the third steps give them.
TEST(DetailedDecomposition, GroupsAddUpToTheComponentsInBothOrders) {
  Replicated r(working_hours_table(700, 11), working_hours_table(650, 29));
  const DetailedSplit forward =
      forward_detail(r.year.estimation, r.base.estimation, r.b_year, r.b_base, r.c2, r.c3);
  ASSERT_EQ(forward.wage_structure.size(), 9u);
  EXPECT_NE(r.r3 - r.r4, 0.0);
  EXPECT_TRUE(close(total(forward.wage_structure), r.r3 - r.r4, 1e-10));
  EXPECT_TRUE(close(total(forward.composition), r.r4 - r.r5, 1e-10));

  const ReverseChain chain =
      reverse_chain(r.year.estimation, r.base.estimation, r.b_year, r.b_base, r.c1, r.c3, 1);
  const DetailedSplit reverse = reverse_detail(r.year.estimation, r.base.estimation, r.b_year,
                                               r.b_base, r.c1, chain.base_under_year_hours);
  const std::array<double, 5>& L = chain.levels;
  EXPECT_TRUE(close(total(reverse.wage_structure), L[1] - L[2], 1e-10));
  EXPECT_TRUE(close(total(reverse.composition), L[0] - L[1], 1e-10));
  EXPECT_EQ(L[4], r.r5);
}

// Rows with one code per category (so that swapping two codes only renames the categories) and
// probabilities and categories fixed by the row's position: the wage regression is then the same
// model under another left-out category, and only the normalisation can make the groups agree.
Matrix recodable_table(int rows, unsigned seed) {
  Matrix t = working_hours_table(rows, seed);
  for (int i = 0; i < t.rows(); ++i) {
    if (t(i, survey::kEducation) == 7) t(i, survey::kEducation) = 1;
    if (t(i, survey::kGroup) == 1 || t(i, survey::kGroup) == 7) t(i, survey::kGroup) = 2;
  }
  return t;
}

void fix_first_step(Estimation& e, unsigned salt) {
  e.selected_probabilities.resize(e.n_sel);
  for (int i = 0; i < e.n_sel; ++i) {
    e.selected_probabilities[i] = 0.15 + 0.7 * std::fmod((i + salt) * 0.6180339887, 1.0);
  }
  e.all_probabilities.resize(e.n_all);
  for (int i = 0; i < e.n_all; ++i) {
    e.all_probabilities[i] = 0.15 + 0.7 * std::fmod((i + salt) * 0.4142135623, 1.0);
  }
}

std::vector<int> fixed_categories(int n, int step, int top) {
  std::vector<int> c(n);
  for (int i = 0; i < n; ++i) c[i] = (i * step) % (top + 1);
  return c;
}

struct Splits {
  DetailedSplit forward, reverse;
  double raw = 0;  // the wage structure over the recoded covariate's entries as they are
};

Splits splits_of(const Matrix& year_table, const Matrix& base_table, int group) {
  Side year(year_table), base(base_table);
  Estimation& y = year.estimation;
  Estimation& b = base.estimation;
  fix_first_step(y, 1);
  fix_first_step(b, 2);
  int n_year = 0, n_base = 0;
  y.set_x1(1, &n_year);
  b.set_x1(1, &n_base);
  y.set_x1_a(1);
  b.set_x1_a(1);
  const Vector b_year = y.get_beta_2(n_year);
  const Vector b_base = b.get_beta_2(n_base);
  const std::vector<int> c1 = fixed_categories(y.n_all, 3, 4);
  const std::vector<int> c2 = fixed_categories(y.n_all, 7, 5);
  const std::vector<int> c2r = fixed_categories(b.n_all, 2, 3);
  const std::vector<int> c3 = fixed_categories(b.n_all, 5, 4);
  Splits s{forward_detail(y, b, b_year, b_base, c2, c3),
           reverse_detail(y, b, b_year, b_base, c1, c2r), 0};
  const Vector z = category_weighted_design_mean(y, c2);
  const std::vector<CovariateGroup> groups = covariate_groups(y.kx, y.design_length);
  for (int k : groups[group].entries) {
    s.raw += z[k] * (b_year[k] - b_base[k]);
  }
  return s;
}

struct Recoding {
  std::string name;
  int column;
  int group;  // index of its covariate group
  bool centred;
  double from, to;
};
void PrintTo(const Recoding& r, std::ostream* os) { *os << r.name; }

class LeftOutCategory : public ::testing::TestWithParam<Recoding> {};

// Swapping two codes of a covariate in both years leaves another category out of the regressors;
// every group's contribution to both components, in both orders, stays the same.
TEST_P(LeftOutCategory, NormalisedGroupsDoNotDependOnIt) {
  const Recoding& r = GetParam();
  const Matrix year = recodable_table(500, 41);
  const Matrix base = recodable_table(480, 43);
  const auto recode = [&](Matrix t) {
    for (int i = 0; i < t.rows(); ++i) {
      if (t(i, r.column) == r.from) {
        t(i, r.column) = r.to;
      } else if (t(i, r.column) == r.to) {
        t(i, r.column) = r.from;
      }
    }
    return t;
  };
  const Splits before = splits_of(year, base, r.group);
  const Splits after = splits_of(recode(year), recode(base), r.group);
  // The normal equations of some 80 regressors (a quartic among them) lose about half the digits:
  // the two fits give the levels to about 1e-8 and the groups that are nearly collinear (the
  // constant and the quartic) to a few parts in 1e6.
  double scale = 0;
  for (double v : before.forward.wage_structure) scale = std::max(scale, std::fabs(v));
  const double tolerance = 2e-5 * scale;
  const auto same = [tolerance](const std::vector<double>& a, const std::vector<double>& b) {
    for (std::size_t g = 0; g < a.size(); ++g) {
      EXPECT_NEAR(a[g], b[g], tolerance) << "group " << g;
    }
  };
  same(before.forward.wage_structure, after.forward.wage_structure);
  same(before.forward.composition, after.forward.composition);
  same(before.reverse.wage_structure, after.reverse.wage_structure);
  same(before.reverse.composition, after.reverse.composition);
  if (r.centred) {
    // The education dummies are centred on their shares: their centred indicators sum to zero
    // over all categories, so the entries as they are already give the normalised value.
    EXPECT_NEAR(before.raw, before.forward.wage_structure[r.group], 1e-9 * scale);
  } else {
    // Without the normalisation the covariate's share would move far beyond the tolerance.
    EXPECT_GT(std::fabs(before.raw - after.raw), 100 * tolerance);
  }
}

INSTANTIATE_TEST_SUITE_P(Covariates, LeftOutCategory,
                         ::testing::Values(Recoding{"education", survey::kEducation, 1, true, 1, 4},
                                           Recoding{"column3", survey::kGroup, 6, false, 2, 5},
                                           Recoding{"region", survey::kRegion, 7, false, 1, 2}),
                         case_name);

// The reverse chain's levels, each computed from its definition: the base rows' categories under
// the year's threshold logits (the first threshold whose probability reaches the PIT value), the
// design rows formed by hand and the weighted means summed directly.
TEST(ReverseChain, LevelsAreTheirCounterfactuals) {
  Replicated r(working_hours_table(400, 5), working_hours_table(380, 17));
  Estimation& y = r.year.estimation;
  Estimation& b = r.base.estimation;
  std::vector<int> c2r(b.n_all, y.K);
  const Matrix bz = b.all_z.matrix();
  for (int i = 0; i < b.n_all; ++i) {
    for (int j = 0; j < y.K; ++j) {
      double s = 0;
      for (int k = 0; k < b.kz; ++k) s += bz(i, k) * y.coefficient_set(j, k);
      if (b.pit_values[i] <= logistic(s)) {
        c2r[i] = j;
        break;
      }
    }
  }
  const auto mean = [](Estimation& e, const Vector& coef, const std::vector<int>& ca,
                       const std::vector<int>& cb) {
    double num = 0, den = 0;
    for (int i = 0; i < e.n_all; ++i) {
      den += e.all_weights[i];
      if (ca[i] < 1 || cb[i] < 1) continue;
      const Vector x = e.all_x_row(i);
      const double p = e.all_probabilities[i];
      double v = 0;
      for (int k = 0; k < e.kx; ++k) v += x[k] * coef[k] + p * x[k] * coef[e.kx + k];
      num += e.all_weights[i] * cb[i] * v;
    }
    return num / den;
  };
  const ReverseChain chain = reverse_chain(y, b, r.b_year, r.b_base, r.c1, r.c3, 1);
  EXPECT_EQ(chain.base_under_year_hours, c2r);
  EXPECT_GT(std::count(c2r.begin(), c2r.end(), 0), 0);
  EXPECT_NE(c2r, r.c3);
  const double expected[5] = {mean(y, r.b_year, r.c1, r.c1), mean(b, r.b_year, c2r, c2r),
                              mean(b, r.b_base, c2r, c2r), mean(b, r.b_base, c2r, r.c3),
                              mean(b, r.b_base, r.c3, r.c3)};
  for (int l = 0; l < 5; ++l) {
    EXPECT_TRUE(close(chain.levels[l], expected[l], 1e-12)) << "level " << l + 1;
  }
}

}  // namespace
