#pragma once
// Does a counterfactual rest on the base year's hours model far outside the rows it was fitted on?
//
// The counterfactual hours categories c2 (and so r2, r3 and r4) come from the base year's
// threshold logits applied to the year's Z rows. The Z rows hold centred dummies of column 14
// (1[code = j] - the sample's own share of j), and their products with the polynomial in column
// 19, so a year whose shares differ from the base year's moves every row's linear predictor by
// the sum of coefficient x change in share. With moderate coefficients that is a modest shift; when
// a sparse base-year cell is (quasi-)separated, say the few rows of one code of which almost all
// work, the logit drives that cell's coefficients to hundreds or thousands, and the shift sends a
// large part of the year's rows to a probability of 0 or 1 that no base-year row has. The
// counterfactual then reflects the divergent coefficients, not the base year's behaviour.
//
// What the check measures is how far that moves the counterfactuals. It computes r2, r3 and r4 a
// second time with every linear predictor of the base side's threshold logits clamped to the
// range [min, max] it takes over the base year's own rows, so that no year row gets a probability
// more extreme than some base-year row has; the PIT values (or, with integrated categories, the
// PIT intervals) are the same. Where the year's rows stay inside the range, or where the rows
// outside it would land in the same hours category anyway, the clamped counterfactuals equal the
// reported ones; where divergent coefficients decide the categories, they do not.
//
// The move of r_k is measured in a standard error a single run can give without a bootstrap:
// kExtrapolationScale[k] x the standard error of the weighted mean of the clamped per-row
// modelled earnings, sd x sqrt(sum w^2) / sum w (the scale takes that to the sampling spread of
// r_k; it was calibrated by Monte Carlo on samples other than those the flag was evaluated on,
// docs/inference.md). A year is flagged when some r_k (k = 2, 3, 4) moves by more than
// kExtrapolationMoves such units. The flag names how far each counterfactual moved and, as the
// cause, the logit with the largest share of the year's weight outside the base rows' range, how
// many logits have more than kExtrapolationShare outside, its largest coefficient and the
// covariate cell that coefficient belongs to, with that cell's share of the base year's and of
// the year's weight.
#include <array>
#include <optional>
#include <string>

#include "estimation/Estimation.h"
#include "estimation/IntegratedCategories.h"
#include "foundation/Exchange.h"

// Share of the year's weight outside the base rows' range above which the reason counts a logit
// as extrapolating.
inline constexpr double kExtrapolationShare = 0.10;
// Moves of r2, r3 and r4 beyond this many standard errors flag the year.
inline constexpr double kExtrapolationMoves = 2.0;
// The standard errors of r2, r3 and r4 as multiples of the standard error of the weighted mean of
// their per-row modelled earnings.
inline constexpr std::array<double, 3> kExtrapolationScale = {1.5, 1.5, 2.0};

struct Extrapolation {
  // r2, r3, r4 as reported minus their values with the base side's linear predictors clamped,
  // their standard errors (kExtrapolationScale applied) and the moves in those units.
  std::array<double, 3> moved{};
  std::array<double, 3> standard_error{};
  std::array<double, 3> moved_se{};
  bool flagged = false;     // some |moved_se| above kExtrapolationMoves
  int threshold = 0;        // the logit for hours < threshold with the largest share
  int thresholds = 0;       // base-side logits whose share exceeds kExtrapolationShare
  int K = 0;                // base-side logits in all
  double year_share = 0.0;  // share of the year's weight outside, for `threshold`
  int coefficient = 0;      // Z position of its largest coefficient (intercept left out)
  double value = 0.0;       // that coefficient
  std::string cell;         // e.g. "column 14 = 6"; empty when the position is no cell
  double base_cell_share = 0.0;
  double year_cell_share = 0.0;
};

// The reported r2, r3 and r4 and how they were formed, for the check to form them again.
struct Counterfactuals {
  std::array<double, 3> levels{};  // r2, r3, r4 before any split correction
  const Vector* b_year = nullptr;  // second-step coefficients of the year side
  const Vector* b_base = nullptr;  // and of the base side
  bool integrated = false;         // expected categories instead of drawn ones
};

// The check over both sides' all-rows samples, after the third steps of the forward chain.
// Collective over the group (range, shares, the three clamped third steps, the standard errors
// and, when the year is flagged, the cell's shares); every process returns the same answer.
// Changes nothing in either side.
Extrapolation check_extrapolation(Estimation& year, const Estimation& base,
                                  const Counterfactuals& reported, ProcessGroup group);

// The base side's threshold logits' linear predictors over the base rows: [min, max] per logit.
// Collective (one vector exchange).
PredictorBounds base_predictor_bounds(const Estimation& base, ProcessGroup group);

// One line for a script or a curious user: the moves of r2 to r4 in dollars and standard errors,
// the largest share outside and whether the year is flagged.
std::string extrapolation_summary(const Extrapolation& e);

// The run record's reason: how far the counterfactuals moved, which model, which cell, how much
// of the year's weight, what to do.
std::string extrapolation_reason(const Extrapolation& e);
