/*
 * Measures how noise in the fitted logits shifts three level differences, by evaluating them at
 * the fit and again under perturbed logits. One LogitPerturbation per side turns random row draws
 * into coefficient steps; split_correction applies those steps with both signs at two scales,
 * passes the moved sets to level_differences and averages the results. extrapolated_bias combines
 * the fit and the two averages into one number. The sums run across a side's group, so its
 * processes must make these calls in the same order.
 */
#include "estimation/SplitCorrection.h"

#include <cmath>
#include <span>

#include "estimation/Estimation.h"
#include "estimation/EstimationKernels.h"
#include "estimation/IntegratedCategories.h"
#include "foundation/Exchange.h"
#include "foundation/Logistic.h"
#include "foundation/RuntimeException.h"
#include "models/LapackInverse.h"
#include "optimiser/Maximize.h"

namespace {
// The row's hours category as the first step forms it: trunc(h) below K, else K - 1.
int row_category(const Estimation& side, int i) {
  // The comparison comes before the cast, so a huge value never reaches the integer conversion.
  // With K = 5, hours of 2.7 give 2 and hours of 7.9 give 4; a value that is not a number fails
  // the comparison and gives K - 1.
  const double t = std::trunc(side.all_hours[i]);
  if (t < static_cast<double>(side.K)) return static_cast<int>(t);
  return side.K - 1;
}
}  // namespace

LogitPerturbation::LogitPerturbation(Estimation& side)
    : side_(side), residuals_(side.n_all, side.K > 0 ? side.K : 0) {
  const int kz = side.kz;
  for (int k = 0; k < side.K; ++k) {
    Matrix information(kz, kz);
    Vector row_z(static_cast<std::size_t>(kz));
    for (int i = 0; i < side.n_all; ++i) {
      side.all_z.fill(i, 1, kz, row_z.data(), kz);
      const double* z = row_z.data();
      const double p = logistic(Maximize::internal_product(z, side.coefficient_set.row(k), kz));
      // Stored before the skip below: c is also zero where p reaches 0 or 1, and steps() still
      // needs that row's residual. Hours of 2.7 give y = 0 for k = 0 and 1, and y = 1 from k = 2
      // on.
      residuals_(i, k) = (side.all_hours[i] < k + 1 ? 1.0 : 0.0) - p;
      const double c = side.all_weights[i] * (p * (1.0 - p));
      if (c == 0) continue;
      for (int a = 0; a < kz; ++a) {
        const double ca = c * z[a];
        double* row = information.row(a);
        // Only the lower triangle is accumulated, since the matrix is symmetric; the loop after
        // the rows mirrors it.
        for (int b = 0; b <= a; ++b) row[b] += ca * z[b];
      }
    }
    for (int a = 0; a < kz; ++a) {
      for (int b = a + 1; b < kz; ++b) information(a, b) = information(b, a);
    }
    exchange::sum_rows(side.group, information, exchange::kTagSampleSums);
    try {
      inverse_.push_back(lapack_inverse(information));
    } catch (const RuntimeException&) {
      // The empty placeholder keeps inverse_ indexed by threshold.
      inverse_.emplace_back();
    }
  }
}

Vector LogitPerturbation::draw(std::mt19937& engine) const {
  const RowBlock block = block_of(side_.group, side_.all_total);
  std::uniform_real_distribution<double> uniform;
  Vector out(static_cast<std::size_t>(side_.n_all));
  // Runs over the whole table, not just the block, so that the engine advances equally on every
  // process and the next draw starts in step.
  for (int r = 0; r < side_.all_total; ++r) {
    // Inverse transform to a unit exponential, whose mean of 1 centres the stored value on 0: a
    // uniform of 0.5 gives g = 0.693 and stores -0.307.
    const double g = -std::log(uniform(engine));
    if (r >= block.first && r < block.end) out[r - block.first] = g - 1.0;
  }
  return out;
}

Matrix LogitPerturbation::steps(const Vector& draws_minus_one) const {
  const int kz = side_.kz;
  const int k_count = side_.K;
  Vector score(static_cast<std::size_t>(k_count) * kz, 0.0);
  Vector row_z(static_cast<std::size_t>(kz));
  for (int i = 0; i < side_.n_all; ++i) {
    const double c = draws_minus_one[i] * side_.all_weights[i];
    if (c == 0) continue;
    side_.all_z.fill(i, 1, kz, row_z.data(), kz);
    const double* z = row_z.data();
    for (int k = 0; k < k_count; ++k) {
      const double f = c * residuals_(i, k);
      double* s = score.data() + static_cast<std::size_t>(k) * kz;
      for (int a = 0; a < kz; ++a) s[a] += f * z[a];
    }
  }
  exchange::sum_vector(side_.group, score, exchange::kTagSampleSums);
  Matrix delta(k_count, kz);
  for (int k = 0; k < k_count; ++k) {
    const Matrix& inverse = inverse_[static_cast<std::size_t>(k)];
    if (inverse.empty()) continue;
    const double* s = score.data() + static_cast<std::size_t>(k) * kz;
    for (int a = 0; a < kz; ++a) {
      double step = 0;
      for (int b = 0; b < kz; ++b) step += inverse(a, b) * s[b];
      delta(k, a) = step;
    }
  }
  return delta;
}

Matrix LogitPerturbation::moved_by(const Matrix& steps, double factor) const {
  Matrix set = side_.coefficient_set;
  for (int k = 0; k < steps.rows(); ++k) {
    for (int a = 0; a < steps.cols(); ++a) set(k, a) += factor * steps(k, a);
  }
  return set;
}

std::array<double, 3> level_differences(Estimation& side, const Matrix& year_set,
                                        const Matrix& base_set, int k_base, const Vector& v_year,
                                        const Vector& v_base, const Matrix* other_z) {
  CategorySteps own(year_set, side.K, side.kz);
  CategorySteps theirs(base_set, k_base, side.kz);
  // The numerators of r1 - r2, r1 - r3 and r1 - r4, then the denominator.
  Vector sums(4, 0.0);
  Vector row_z(static_cast<std::size_t>(side.kz));
  for (int i = 0; i < side.n_all; ++i) {
    side.all_z.fill(i, 1, side.kz, row_z.data(), side.kz);
    const double* z = row_z.data();
    const int j = row_category(side, i);
    // The category comes from the observed hours and stays fixed, while both ends are recomputed
    // from year_set, so a perturbed set moves the interval. Category 0 has no threshold below it
    // and starts at 0.
    const PitInterval interval{
        j == 0 ? 0.0 : logistic(Maximize::internal_product(z, year_set.row(j - 1), side.kz)),
        logistic(Maximize::internal_product(z, year_set.row(j), side.kz))};
    own.reset(z);
    theirs.reset(other_z != nullptr ? other_z->row(i) : z);
    const double e_own = expected_term(interval, own, own, category_term);
    const double e_gated = expected_term(interval, theirs, own, gated_term);
    const double e_other = expected_term(interval, theirs, theirs, category_term);
    const double w = side.all_weights[i];
    const double r1 = e_own * v_year[i];
    sums[0] = sums[0] + (r1 - e_gated * v_year[i]) * w;
    sums[1] = sums[1] + (r1 - e_other * v_year[i]) * w;
    sums[2] = sums[2] + (r1 - e_other * v_base[i]) * w;
    sums[3] = sums[3] + w;
  }
  exchange::sum_vector(side.group, sums, exchange::kTagSampleSums);
  return {sums[0] / sums[3], sums[1] / sums[3], sums[2] / sums[3]};
}

// With values 1.0, 1.2 and 1.5 the result is 3.6 - 1.5 - 2.0 = 0.1; the quadratic through them
// reaches 0.9 at zero noise, 0.1 below the fit.
double extrapolated_bias(double at_fit, double at_scale_1, double at_scale_2) {
  return (3.0 * at_scale_1 - at_scale_2) - 2.0 * at_fit;
}

SplitCorrection split_correction(Estimation& side, Estimation& base, const Vector& b_year,
                                 const Vector& b_base, int pairs, const Matrix* other_z) {
  const auto n = static_cast<std::size_t>(side.n_all);
  const auto d = static_cast<std::size_t>(side.design_length);
  Vector v_year(n);
  Vector v_base(n);
  for (int i = 0; i < side.n_all; ++i) {
    const Vector row_x = side.all_x_row(i);
    const double* x = row_x.data();
    const double p = side.all_probabilities[i];
    // Formed once at the fitted probabilities, so the perturbations below change only intervals
    // and categories.
    v_year[i] = design_row_product(x, side.kx, p, std::span<const double>(b_year.data(), d));
    v_base[i] = design_row_product(x, side.kx, p, std::span<const double>(b_base.data(), d));
  }
  SplitCorrection c;
  c.at_fit = level_differences(side, side.coefficient_set, base.coefficient_set, base.K, v_year,
                               v_base, other_z);
  const LogitPerturbation year_steps(side);
  const LogitPerturbation base_steps(base);
  std::mt19937 engine(5489);
  std::array<std::array<double, 3>*, 2> means{&c.at_scale_1, &c.at_scale_2};
  for (int draw = 0; draw < pairs; ++draw) {
    // The year's draw must come before the base's because both consume one engine. A pair's steps
    // are computed once and reused for four evaluations, two scales times two signs.
    const Matrix year_delta = year_steps.steps(year_steps.draw(engine));
    const Matrix base_delta = base_steps.steps(base_steps.draw(engine));
    for (std::size_t s = 0; s < kSplitScales.size(); ++s) {
      for (const double sign : {1.0, -1.0}) {
        const double factor = sign * std::sqrt(kSplitScales[s]);
        const Matrix year_set = year_steps.moved_by(year_delta, factor);
        const Matrix base_set = base_steps.moved_by(base_delta, factor);
        const std::array<double, 3> at =
            level_differences(side, year_set, base_set, base.K, v_year, v_base, other_z);
        for (std::size_t k = 0; k < 3; ++k) (*means[s])[k] = (*means[s])[k] + at[k];
      }
    }
  }
  for (std::array<double, 3>* m : means) {
    // Each scale received two results per pair, so 16 pairs divide by 32; pairs must be at least
    // 1.
    for (double& value : *m) value = value / (2.0 * pairs);
  }
  return c;
}
