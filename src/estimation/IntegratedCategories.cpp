#include "estimation/IntegratedCategories.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>

#include "estimation/Estimation.h"
#include "estimation/EstimationKernels.h"
#include "foundation/Exchange.h"
#include "foundation/Logistic.h"
#include "optimiser/Maximize.h"

CategorySteps::CategorySteps(const Matrix& set, int k_prime, int kz, const PredictorBounds* bounds)
    : set_(set), k_prime_(k_prime), kz_(kz), bounds_(bounds) {
  running_max_.reserve(static_cast<std::size_t>(k_prime > 0 ? k_prime : 0));
}

void CategorySteps::reset(const double* z) {
  z_ = z;
  running_max_.clear();
}

double CategorySteps::breakpoint(int k) {
  while (static_cast<int>(running_max_.size()) <= k) {
    const int m = static_cast<int>(running_max_.size());
    double s = Maximize::internal_product(z_, set_.row(m), kz_);
    if (bounds_ != nullptr) s = std::clamp(s, bounds_->lower[m], bounds_->upper[m]);
    const double g = logistic(s);
    // A logit value that is not a number matches no V in the drawn search; leaving the running
    // maximum where it was (below every V for the first one) keeps that.
    const double below = m == 0 ? -std::numeric_limits<double>::infinity() : running_max_.back();
    running_max_.push_back(g > below ? g : below);
  }
  return running_max_[static_cast<std::size_t>(k)];
}

int CategorySteps::category_at(double v) {
  for (int k = 0; k < k_prime_; ++k) {
    if (v <= breakpoint(k)) return k;
  }
  return k_prime_;
}

int CategorySteps::category_above(double v) { return advance(0, v); }

int CategorySteps::advance(int c, double x) {
  for (int k = c; k < k_prime_; ++k) {
    if (breakpoint(k) > x) return k;
  }
  return k_prime_;
}

double category_term(int /*ca*/, int cb) { return static_cast<double>(cb); }

double gated_term(int ca, int cb) { return ca >= 1 && cb >= 1 ? static_cast<double>(cb) : 0.0; }

double expected_term(PitInterval interval, CategorySteps& a, CategorySteps& b,
                     double (*term)(int, int)) {
  if (std::isnan(interval.lo) || std::isnan(interval.hi)) return term(a.k_prime(), b.k_prime());
  const double lo = std::min(interval.lo, interval.hi);
  const double hi = std::max(interval.lo, interval.hi);
  if (lo == hi) return term(a.category_at(lo), b.category_at(lo));
  // Walk the pieces of (lo, hi] from left to right: on each, both categories are constant; the
  // piece ends at the nearer of the two current breakpoints or at hi.
  int ca = a.category_above(lo);
  int cb = b.category_above(lo);
  const double first = term(ca, cb);
  double excess = 0;  // sum over the pieces of (term - first) x length
  double x = lo;
  for (;;) {
    double next = hi;
    if (ca < a.k_prime()) next = std::min(next, a.breakpoint(ca));
    if (cb < b.k_prime()) next = std::min(next, b.breakpoint(cb));
    const double t = term(ca, cb);
    if (t != first) excess += (t - first) * (next - x);
    if (next >= hi) break;
    x = next;
    ca = a.advance(ca, x);
    cb = b.advance(cb, x);
  }
  return first + excess / (hi - lo);
}

PitInterval pit_interval(const Estimation& side, int i) {
  return {side.pit_lower[static_cast<std::size_t>(i)],
          side.all_probabilities[static_cast<std::size_t>(i)]};
}

ExpectedCategories expected_categories(const Estimation& side, const Matrix* other, int k_other,
                                       const Matrix* other_z, const PredictorBounds* other_bounds) {
  const auto n = static_cast<std::size_t>(side.n_all);
  ExpectedCategories e;
  e.own.resize(n);
  CategorySteps own(side.coefficient_set, side.K, side.kz);
  std::optional<CategorySteps> theirs;
  if (other != nullptr) {
    e.other.resize(n);
    e.gated.resize(n);
    theirs.emplace(*other, k_other, side.kz, other_bounds);
  }
  for_each_stretch(side.all_z, side.kz, [&](RowsView rows, int first) {
    for (int r = 0; r < rows.rows; ++r) {
      const int i = first + r;
      const double* z = rows.row(r);
      const PitInterval interval = pit_interval(side, i);
      own.reset(z);
      e.own[i] = expected_term(interval, own, own, category_term);
      if (theirs) {
        theirs->reset(other_z != nullptr ? other_z->row(i) : z);
        e.other[i] = expected_term(interval, *theirs, *theirs, category_term);
        e.gated[i] = expected_term(interval, *theirs, own, gated_term);
      }
    }
  });
  return e;
}

double integrated_third_step(Estimation& side, const Vector& b, const Vector& expected, int d) {
  // As the drawn step: the products x_i . b a chunk of rows at a time, only for the rows that
  // count, and the sums in row order.
  constexpr int kChunk = PackedRows::kStretchRows;
  double v[kChunk];
  unsigned char counts[kChunk];
  double num = 0;
  double den = 0;
  for_each_stretch(side.all_z, side.kx, [&](RowsView x, int start) {
    const int m = x.rows;
    for (int i = 0; i < m; ++i) counts[i] = expected[start + i] != 0;
    design_row_products(x, side.all_probabilities.data() + start,
                        std::span<const double>(b.data(), d), counts, v);
    for (int i = 0; i < m; ++i) {
      const double w = side.all_weights[start + i];
      if (counts[i]) {
        num = num + (expected[start + i] * v[i]) * w;
        den = den + w;
      } else {
        den = den + w;
      }
    }
  });
  return exchange::ratio_of_sums(side.group, num, den, exchange::kTagSampleSums);
}
