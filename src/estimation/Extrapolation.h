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
// The check: for each of the base side's threshold logits, the range of its linear predictor
// z . b over the base year's own rows, and the share of the year's weight whose linear predictor
// under that logit lies outside the range. A year is flagged when that share exceeds
// kExtrapolationShare for some logit. The flag names the logit with the largest share, how many
// logits extrapolate, its largest coefficient and the covariate cell that coefficient belongs to,
// with that cell's share of the base year's and of the year's weight.
#include <optional>
#include <string>

#include "estimation/Estimation.h"
#include "foundation/Exchange.h"

// Share of the year's weight outside the base rows' range above which a logit extrapolates.
inline constexpr double kExtrapolationShare = 0.10;

struct Extrapolation {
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

// The check over both sides' all-rows samples, after both first steps. Collective over the
// group (three vector exchanges); every process returns the same answer. Nothing when no logit
// extrapolates.
std::optional<Extrapolation> find_extrapolation(const Estimation& year, const Estimation& base,
                                                ProcessGroup group);

// The run record's reason: which model, which cell, how much of the year's weight, what to do.
std::string extrapolation_reason(const Extrapolation& e);
