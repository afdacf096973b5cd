// Expected categories over the PIT value: the step-function averages against a fine grid of the
// drawn rule, and the integrated five estimates against the mean of the drawn ones over many
// independent PIT sequences.
#include "estimation/IntegratedCategories.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "estimation/Estimation.h"
#include "foundation/Logistic.h"
#include "optimiser/Maximize.h"
#include "support/CaseName.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A set of intercept-only logits with the given values G_k = Lambda(b_k) at a Z row that starts
// with 1 and is 0 elsewhere.
struct InterceptSet {
  Matrix set;
  std::vector<double> g;  // the logit values as CategorySteps forms them
  std::vector<double> z;

  explicit InterceptSet(const std::vector<double>& values)
      : set(static_cast<int>(values.size()), 3, 0.0), z{1.0, 0.0, 0.0} {
    for (int k = 0; k < set.rows(); ++k) {
      set(k, 0) = std::log(values[k] / (1 - values[k]));
      g.push_back(logistic(Maximize::internal_product(z.data(), set.row(k), 3)));
    }
  }
  // The drawn rule: the first k with V <= G_k, K' when none.
  int drawn_category(double v) const {
    for (int k = 0; k < static_cast<int>(g.size()); ++k) {
      if (v <= g[k]) return k;
    }
    return static_cast<int>(g.size());
  }
};

struct StepCase {
  const char* name;
  std::vector<double> gate;   // G of the set whose category gates the term (ca)
  std::vector<double> value;  // G of the set whose category is the term's value (cb)
  bool gated;                 // the term of r2, else the category itself (one set: `value`)
  double lo;                  // the interval's ends, as given, in units of the logit values:
  double hi;                  // exact constants below, or positions between them
  double exact;               // the expectation where it is known exactly; NaN: the grid only
  friend void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }
};

class ExpectedTerm : public ::testing::TestWithParam<StepCase> {};

TEST_P(ExpectedTerm, IsTheMeanOfTheDrawnRuleOverTheInterval) {
  const StepCase c = GetParam();
  const InterceptSet gate(c.gate);
  const InterceptSet value(c.value);
  CategorySteps a(gate.set, static_cast<int>(c.gate.size()), 3);
  CategorySteps b(value.set, static_cast<int>(c.value.size()), 3);
  a.reset(gate.z.data());
  b.reset(value.z.data());
  const auto term = c.gated ? gated_term : category_term;
  const double got =
      c.gated ? expected_term({c.lo, c.hi}, a, b, term) : expected_term({c.lo, c.hi}, b, b, term);
  if (!std::isnan(c.exact)) {
    EXPECT_EQ(got, c.exact);
    return;
  }
  // Midpoint grid over the interval with the drawn rule evaluated directly on the G values.
  const double lo = std::min(c.lo, c.hi);
  const double hi = std::max(c.lo, c.hi);
  constexpr int kPoints = 200000;
  double sum = 0;
  for (int p = 0; p < kPoints; ++p) {
    const double v = lo + (hi - lo) * (p + 0.5) / kPoints;
    sum += term(gate.drawn_category(v), value.drawn_category(v));
  }
  EXPECT_NEAR(got, sum / kPoints, 1e-4);
}

const std::vector<double> kMonotone{0.2, 0.45, 0.7};
const std::vector<double> kCrossing{0.3, 0.2, 0.6};  // H = 0.3, 0.3, 0.6: category 1 never

INSTANTIATE_TEST_SUITE_P(
    Table, ExpectedTerm,
    ::testing::Values(
        // Where the step function is constant on the interval, the constant itself.
        StepCase{"inside one category", kMonotone, kMonotone, false, 0.21, 0.44, 1.0},
        StepCase{"one category reversed", kMonotone, kMonotone, false, 0.44, 0.21, 1.0},
        StepCase{"top category above every logit", kMonotone, kMonotone, false, 0.8, 0.95, 3.0},
        StepCase{"category 0 from 0", kMonotone, kMonotone, false, 0.0, 0.1, 0.0},
        StepCase{"zero width on a breakpoint", kMonotone, kMonotone, false, 0.45, 0.45, kNaN},
        StepCase{"not a number", kMonotone, kMonotone, false, kNaN, 0.3, 3.0},
        StepCase{"not a number, gated", kMonotone, kCrossing, true, 0.3, kNaN, 3.0},
        // Across breakpoints.
        StepCase{"across one breakpoint", kMonotone, kMonotone, false, 0.3, 0.6, kNaN},
        StepCase{"across two breakpoints reversed", kMonotone, kMonotone, false, 0.9, 0.1, kNaN},
        StepCase{"crossing logits", kCrossing, kCrossing, false, 0.1, 0.5, kNaN},
        StepCase{"crossing, interval in the hidden category", kCrossing, kCrossing, false, 0.2,
                 0.29, 0.0},
        StepCase{"gated by another set", kCrossing, kMonotone, true, 0.1, 0.9, kNaN},
        StepCase{"gated, gate open throughout", {0.05}, kMonotone, true, 0.1, 0.9, kNaN},
        StepCase{"gated, gate shut throughout", {0.95}, kMonotone, true, 0.5, 0.9, 0.0}),
    case_name);

TEST(ExpectedTerm, ZeroWidthIntervalTakesTheCategoryAtThePoint) {
  const InterceptSet s(kMonotone);
  CategorySteps steps(s.set, 3, 3);
  steps.reset(s.z.data());
  for (double v : {0.0, s.g[0], s.g[1], (s.g[1] + s.g[2]) / 2, s.g[2], 0.99}) {
    EXPECT_EQ(expected_term({v, v}, steps, steps, category_term), s.drawn_category(v)) << v;
  }
}

// ---- The five estimates of a year -----------------------------------------------------------

// Gives a side the threshold set `set` and the PIT intervals that the first step forms from it.
void use_threshold_set(Estimation& e, const Matrix& set) {
  e.coefficient_set = set;
  e.K = set.rows();
  for (int i = 0; i < e.n_all; ++i) {
    const int j = std::min(static_cast<int>(std::trunc(e.all_hours[i])), e.K - 1);
    const Vector z_row = e.all_z_row(i);
    const double* z = z_row.data();
    e.all_probabilities[i] = logistic(Maximize::internal_product(z, set.row(j), e.kz));
    e.pit_lower[i] = j == 0 ? 0.0 : logistic(Maximize::internal_product(z, set.row(j - 1), e.kz));
  }
}

// From a fitted set: the first logit's slopes for every threshold with intercepts 0.8 apart
// (increasing in every row), or those slopes scaled up and down in turn (crossing in the rows
// where z . slopes is large).
Matrix shaped_set(const Matrix& fitted, bool crossing) {
  Matrix set(fitted.rows(), fitted.cols());
  for (int k = 0; k < set.rows(); ++k) {
    const double scale = crossing ? (k % 2 == 0 ? 1.6 : 0.4) : 1.0;
    set(k, 0) = fitted(0, 0) + 0.8 * k;
    for (int m = 1; m < set.cols(); ++m) set(k, m) = scale * fitted(0, m);
  }
  return set;
}

enum class Logits { kFitted, kMonotone, kCrossing };

struct EstimatesCase {
  const char* name;
  Logits logits;
  friend void PrintTo(const EstimatesCase& c, std::ostream* os) { *os << c.name; }
};

struct Year {
  EstimationSide year;
  EstimationSide base;
  Vector b_year;
  Vector b_base;

  explicit Year(Logits logits)
      : year(working_hours_table(400, 31), ProcessGroup{0, 1, {}}, std::vector<double>(400, 1.0)),
        base(working_hours_table(400, 32), ProcessGroup{0, 1, {}}, std::vector<double>(400, 1.0)) {
    Estimation& y = year.estimation;
    Estimation& b = base.estimation;
    b.first_step();
    y.first_step();
    if (logits != Logits::kFitted) {
      const bool crossing = logits == Logits::kCrossing;
      use_threshold_set(b, shaped_set(b.coefficient_set, crossing));
      use_threshold_set(y, shaped_set(y.coefficient_set, crossing));
    }
    int n_year = 0;
    int n_base = 0;
    y.set_x1(1, &n_year);
    b.set_x1(1, &n_base);
    y.set_x1_a(1);
    b.set_x1_a(1);
    b_year = y.get_beta_2(n_year);
    b_base = b.get_beta_2(n_base);
  }

  std::vector<double> drawn() {
    Estimation& y = year.estimation;
    Estimation& b = base.estimation;
    const std::vector<int> c1 = y.get_c(y.coefficient_set, y.K);
    const std::vector<int> c2 = y.get_c(b.coefficient_set, b.K);
    const std::vector<int> c3 = b.get_c(b.coefficient_set, b.K);
    const int d = y.design_length;
    return {y.third_step(b_year, c1, c1, d, 1), y.third_step(b_year, c2, c1, d, 1),
            y.third_step(b_year, c2, c2, d, 1), y.third_step(b_base, c2, c2, d, 1),
            b.third_step(b_base, c3, c3, b.design_length, 1)};
  }

  std::vector<double> integrated() {
    Estimation& y = year.estimation;
    Estimation& b = base.estimation;
    const ExpectedCategories ey = expected_categories(y, &b.coefficient_set, b.K);
    const ExpectedCategories eb = expected_categories(b, nullptr, 0);
    const int d = y.design_length;
    return {integrated_third_step(y, b_year, ey.own, d),
            integrated_third_step(y, b_year, ey.gated, d),
            integrated_third_step(y, b_year, ey.other, d),
            integrated_third_step(y, b_base, ey.other, d),
            integrated_third_step(b, b_base, eb.own, b.design_length)};
  }
};

// Rows whose own logits at their hours category are lower than at the category below.
int crossing_rows(const Estimation& e) {
  int count = 0;
  for (int i = 0; i < e.n_all; ++i) count += e.pit_lower[i] > e.all_probabilities[i];
  return count;
}

class IntegratedEstimates : public ::testing::TestWithParam<EstimatesCase> {};

TEST_P(IntegratedEstimates, EqualTheMeanOfTheDrawnEstimates) {
  const EstimatesCase c = GetParam();
  Year year(c.logits);
  if (c.logits == Logits::kCrossing) {
    ASSERT_GT(crossing_rows(year.year.estimation), 20);
    ASSERT_GT(crossing_rows(year.base.estimation), 20);
  }
  if (c.logits == Logits::kMonotone) {
    ASSERT_EQ(crossing_rows(year.year.estimation), 0);
  }
  const std::vector<double> integrated = year.integrated();

  // Independent PIT sequences: one engine per replicate, the year side's draws then the base
  // side's.
  constexpr int kReplicates = 400;
  std::vector<double> sum(5, 0.0);
  std::vector<double> sum_sq(5, 0.0);
  for (int r = 0; r < kReplicates; ++r) {
    std::mt19937 engine(1000 + r);
    year.year.estimation.draw_pit_values(engine);
    year.base.estimation.draw_pit_values(engine);
    const std::vector<double> drawn = year.drawn();
    for (int k = 0; k < 5; ++k) {
      sum[k] += drawn[k];
      sum_sq[k] += drawn[k] * drawn[k];
    }
  }
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE("r" + std::to_string(k + 1));
    const double mean = sum[k] / kReplicates;
    const double variance = std::max(0.0, sum_sq[k] / kReplicates - mean * mean);
    const double se = std::sqrt(variance / (kReplicates - 1));
    // Without noise (every row's category fixed by its interval) the two agree to rounding.
    EXPECT_NEAR(integrated[k], mean, std::max(4 * se, 1e-12 * std::fabs(mean)))
        << "Monte Carlo standard error " << se;
  }
  // The counterfactual categories under the other side's logits do vary with the draw.
  EXPECT_GT(sum_sq[2] / kReplicates - (sum[2] / kReplicates) * (sum[2] / kReplicates), 0.0);
}

INSTANTIATE_TEST_SUITE_P(Table, IntegratedEstimates,
                         ::testing::Values(EstimatesCase{"fitted logits", Logits::kFitted},
                                           EstimatesCase{"monotone logits", Logits::kMonotone},
                                           EstimatesCase{"crossing logits", Logits::kCrossing}),
                         case_name);

// With logits that increase in every row, each row's own category is its hours category at any
// point of its interval, so r1 and r5 are the drawn ones: a constant step function must give
// the constant itself, not a ratio of rounded lengths.
TEST(IntegratedEstimates, OwnCategoriesGiveTheDrawnFittedValues) {
  Year year(Logits::kMonotone);
  Estimation& y = year.year.estimation;
  Estimation& b = year.base.estimation;
  std::mt19937 engine(5489);
  y.draw_pit_values(engine);
  std::mt19937 base_engine(5489);
  b.draw_pit_values(base_engine);
  for (Estimation* e : {&y, &b}) {
    const std::vector<int> own = e->get_c(e->coefficient_set, e->K);
    for (int i = 0; i < e->n_all; ++i) {
      ASSERT_EQ(own[i], std::min(static_cast<int>(std::trunc(e->all_hours[i])), e->K - 1))
          << "row " << i;
    }
  }
  const std::vector<double> drawn = year.drawn();
  const std::vector<double> integrated = year.integrated();
  EXPECT_NEAR(integrated[0], drawn[0], 1e-12 * std::fabs(drawn[0]));
  EXPECT_NEAR(integrated[4], drawn[4], 1e-12 * std::fabs(drawn[4]));
  const ExpectedCategories ey = expected_categories(y, nullptr, 0);
  for (int i = 0; i < y.n_all; ++i) EXPECT_EQ(ey.own[i], std::round(ey.own[i])) << "row " << i;
}

// The integrated first step draws nothing and leaves the intervals as the drawn one does.
TEST(IntegratedEstimates, FirstStepWithoutDrawsKeepsTheIntervals) {
  EstimationSide drawn(working_hours_table(200, 41), ProcessGroup{0, 1, {}},
                       std::vector<double>(200, 1.0));
  EstimationSide integrated(working_hours_table(200, 41), ProcessGroup{0, 1, {}},
                            std::vector<double>(200, 1.0));
  integrated.estimation.integrate_pit = true;
  drawn.estimation.first_step();
  integrated.estimation.first_step();
  EXPECT_TRUE(integrated.estimation.pit_values.empty());
  EXPECT_EQ(integrated.estimation.pit_lower, drawn.estimation.pit_lower);
  EXPECT_EQ(integrated.estimation.all_probabilities, drawn.estimation.all_probabilities);
  EXPECT_EQ(integrated.estimation.coefficient_set, drawn.estimation.coefficient_set);
}

}  // namespace
