#pragma once
// The bias that the threshold logits' estimation noise puts into the counterfactual levels r2,
// r3 and r4, measured by perturbing the fitted logits (-split 2).
//
// The participation component r1 - r2 averages, row by row, x.bY times the integral of the
// year's category c1(V) over the part of the row's PIT interval below the base year's
// participation probability F_B0 (c2(V) = 0 there). As a function of F_B0 and of the year's own
// thresholds, which place the interval, a row's term is piecewise linear with kinks, and c1
// climbs steeply where the year's categories are thin, so the component is convex in the fitted
// probabilities: noise in them raises it (Jensen), and the hours component r2 - r3 loses as
// much. The hours margin r1 - r3 and r1 - r4 carry a bias of the same kind through the base
// year's other thresholds. A bootstrap replication adds the noise once more, and so the
// bootstrap alone does not remove it.
//
// The perturbation: each threshold logit k of either side is moved by one linearised Bayesian
// bootstrap step, delta_k = H_k^-1 sum_i (g_i - 1) w_i (y_ik - p_ik) z_i, with H_k the logit's
// weighted information sum_i w_i p_ik (1 - p_ik) z_i z_i', y_ik = [hours_i < k + 1] and one
// exponential draw g_i per row shared by all thresholds of the side (so the perturbed logits
// keep the correlation that the fits have through their common rows). To first order delta_k
// has the sandwich covariance of the fitted coefficients, and sqrt(s) delta_k s times that
// covariance. Each draw is used with both signs (antithetic pairs): the linear part of a
// component's response cancels within a pair, which leaves the curvature that makes the bias.
//
// With m(t) the expected difference D = r1 - r_k when the logits carry t times their sampling
// covariance, the estimate is a draw of m(1), the perturbed means at scales 1 and 2 estimate
// m(2) and m(3), and the quadratic in t through the three gives m(0) = 3 m(1) - 3 m(2) + m(3):
// the bias of the estimate is m(1) - m(0) = 3 m(2) - m(3) - 2 m(1), and the corrected level is
// r_k + bias_k (r1 - r_k falls by the bias). The components are evaluated with integrated
// categories (IntegratedCategories.h) under the perturbed sets, with the wage coefficients and
// the rows' design products fixed.
//
// The draws come from a fresh engine seeded 5489 (first the year's table rows, then the base
// year's, one draw per table row on every process), so they leave the run's random stream as it
// is and do not depend on the blocks.
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "foundation/Matrix.h"

class Estimation;

// Antithetic pairs of draws per replication and the two perturbation scales.
inline constexpr int kSplitDrawPairs = 16;
inline constexpr std::array<double, 2> kSplitScales{1.0, 2.0};

// The linearised bootstrap step of every threshold logit of one side, formed once from the
// fitted logits: H_k^-1 (empty where the information is singular: threshold k is not moved) and
// the residuals y_ik - p_ik of the side's block rows. Collective (the information sums).
class LogitPerturbation {
 public:
  explicit LogitPerturbation(Estimation& side);
  // Draws g_i - 1 for the side's block rows from `engine` (one draw per table row, the block's
  // kept), alike on every process.
  Vector draw(std::mt19937& engine) const;
  // The steps delta_k for the draws, K x kz. Collective (the score sums).
  Matrix steps(const Vector& draws_minus_one) const;
  // The fitted set moved by factor * delta. Local.
  Matrix moved_by(const Matrix& steps, double factor) const;
  // The fitted set moved by sign * sqrt(scale) * delta for the draws. Collective.
  Matrix moved(const Vector& draws_minus_one, double scale, double sign = 1.0) const {
    return moved_by(steps(draws_minus_one), sign * std::sqrt(scale));
  }

 private:
  Estimation& side_;
  std::vector<Matrix> inverse_;
  Matrix residuals_;  // n_all x K
};

// The differences r1 - r2, r1 - r3, r1 - r4 with integrated categories under the sets
// `year_set` (the year's thresholds, which place every row's PIT interval at its own category)
// and `base_set` (seen through the year's rows, or other_z's when given), v_year and v_base
// the rows' design products x_i . bY and x_i . bB. Collective (one exchange of four sums).
std::array<double, 3> level_differences(Estimation& side, const Matrix& year_set,
                                        const Matrix& base_set, int k_base, const Vector& v_year,
                                        const Vector& v_base, const Matrix* other_z);

// The bias of an estimate from the perturbed means: 3 m(2) - m(3) - 2 m(1).
double extrapolated_bias(double at_fit, double at_scale_1, double at_scale_2);

struct SplitCorrection {
  std::array<double, 3> at_fit{};      // r1 - r2, r1 - r3, r1 - r4 under the fitted logits
  std::array<double, 3> at_scale_1{};  // their means over the perturbations at scale 1
  std::array<double, 3> at_scale_2{};  // ... and at scale 2
  // The bias of r1 - r_(k+2); the corrected level is r_(k+2) + bias(k).
  double bias(int k) const {
    const auto i = static_cast<std::size_t>(k);
    return extrapolated_bias(at_fit[i], at_scale_1[i], at_scale_2[i]);
  }
};

// The whole measurement for a year whose steps have run: `pairs` antithetic pairs at each scale.
// Collective.
SplitCorrection split_correction(Estimation& side, Estimation& base, const Vector& b_year,
                                 const Vector& b_base, int pairs = kSplitDrawPairs,
                                 const Matrix* other_z = nullptr);
