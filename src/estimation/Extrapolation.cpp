#include "estimation/Extrapolation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>

#include "estimation/EstimationKernels.h"
#include "foundation/Logistic.h"
#include "foundation/Matrix.h"
#include "optimiser/Maximize.h"

namespace {

// A covariate cell of the Z row and how to tell a row's membership from the row alone.
struct Cell {
  std::string name;
  int indicator = -1;    // Z position whose value says whether the row is in the cell
  bool centred = false;  // the indicator is a centred dummy (in the cell when > 0)
};

// The cell a Z position belongs to (layout of the regressor rows, M = kz - 40).
Cell cell_of(int p, int kz) {
  const int M = kz - 40;
  const auto code = [](int column, int value) {
    return "column " + std::to_string(column) + " = " + std::to_string(value);
  };
  if (p >= 1 && p <= 5) return {code(14, p + 1), p, true};
  if (p >= 12 && p <= 31) {
    const int j = 2 + (p - 12) / 4;
    return {code(14, j) + " (its terms in column 19)", j - 1, true};
  }
  if (p >= 32 && p <= 35) return {code(3, p - 29), p, false};
  if (p >= 36 && p <= M + 34) return {code(15, p - 34), p, false};
  if (p >= M + 36 && p <= M + 39) {
    return {code(3, p - (M + 36) + 3) + " (its product with column 6)", 32 + p - (M + 36), false};
  }
  return {};
}

bool in_cell(const Cell& c, const double* z) {
  return c.centred ? z[c.indicator] > 0.0 : z[c.indicator] == 1.0;
}

std::string percent(double share) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f%%", 100.0 * share);
  return buffer;
}

}  // namespace

PredictorBounds base_predictor_bounds(const Estimation& base, ProcessGroup group) {
  const int K = base.K;
  const int kz = base.kz;
  // [max, -min] per logit, so that one maximum exchange gives both ends.
  Vector range(2 * K, -std::numeric_limits<double>::infinity());
  for_each_stretch(base.all_z, kz, [&](RowsView z, int) {
    for (int r = 0; r < z.rows; ++r) {
      for (int m = 0; m < K; ++m) {
        const double v = Maximize::internal_product(z.row(r), base.coefficient_set.row(m), kz);
        range[2 * m] = std::max(range[2 * m], v);
        range[2 * m + 1] = std::max(range[2 * m + 1], -v);
      }
    }
  });
  exchange::max_vector(group, range, exchange::kTagSampleSums);
  PredictorBounds bounds{Vector(K), Vector(K)};
  for (int m = 0; m < K; ++m) {
    bounds.upper[m] = range[2 * m];
    bounds.lower[m] = -range[2 * m + 1];
  }
  return bounds;
}

namespace {

// The drawn hours categories of the year's rows under the base side's logits with clamped linear
// predictors: the first j with PIT <= Lambda(clamp(z . b_j)), K when none.
std::vector<int> clamped_categories(const Estimation& year, const Estimation& base,
                                    const PredictorBounds& bounds) {
  const int K = base.K;
  const int kz = year.kz;
  std::vector<int> categories(static_cast<std::size_t>(year.n_all), K);
  for_each_stretch(year.all_z, kz, [&](RowsView z, int first) {
    for (int r = 0; r < z.rows; ++r) {
      const double v = year.pit_values[first + r];
      for (int j = 0; j < K; ++j) {
        const double s =
            std::clamp(Maximize::internal_product(z.row(r), base.coefficient_set.row(j), kz),
                       bounds.lower[j], bounds.upper[j]);
        if (v <= logistic(s)) {
          categories[first + r] = j;
          break;
        }
      }
    }
  });
  return categories;
}

// Per-row category terms of r2, r3 and r4 with the clamped logits: [c2 >= 1] c1, c2 and c2.
struct ClampedTerms {
  Vector gated;
  Vector other;
};

ClampedTerms clamped_terms(const Estimation& year, const Estimation& base,
                           const PredictorBounds& bounds, bool integrated) {
  if (integrated) {
    ExpectedCategories e =
        expected_categories(year, &base.coefficient_set, base.K, nullptr, &bounds);
    return {std::move(e.gated), std::move(e.other)};
  }
  const std::vector<int> c1 = year.get_c(year.coefficient_set, year.K);
  const std::vector<int> c2 = clamped_categories(year, base, bounds);
  ClampedTerms t{Vector(c1.size()), Vector(c1.size())};
  for (std::size_t i = 0; i < c1.size(); ++i) {
    t.gated[i] = c2[i] >= 1 && c1[i] >= 1 ? static_cast<double>(c1[i]) : 0.0;
    t.other[i] = static_cast<double>(c2[i]);
  }
  return t;
}

// The standard errors of the weighted means of the per-row modelled earnings e_i (x_i . b) of
// r2, r3 and r4: sd x sqrt(sum w^2) / sum w, with the weighted sd over all rows. Collective (one
// vector exchange).
std::array<double, 3> mean_standard_errors(const Estimation& year, const ClampedTerms& t,
                                           const Vector& b_year, const Vector& b_base) {
  const int d = year.design_length;
  constexpr int kChunk = PackedRows::kStretchRows;
  double v_year[kChunk];
  double v_base[kChunk];
  // sum w, sum w^2, then sum w e and sum w e^2 for r2, r3, r4.
  Vector sums(8, 0.0);
  for_each_stretch(year.all_z, year.kx, [&](RowsView x, int start) {
    const double* p = year.all_probabilities.data() + start;
    design_row_products(x, p, std::span<const double>(b_year.data(), d), nullptr, v_year);
    design_row_products(x, p, std::span<const double>(b_base.data(), d), nullptr, v_base);
    for (int i = 0; i < x.rows; ++i) {
      const double w = year.all_weights[start + i];
      const double e[3] = {t.gated[start + i] * v_year[i], t.other[start + i] * v_year[i],
                           t.other[start + i] * v_base[i]};
      sums[0] += w;
      sums[1] += w * w;
      for (int k = 0; k < 3; ++k) {
        sums[2 + 2 * k] += w * e[k];
        sums[3 + 2 * k] += w * e[k] * e[k];
      }
    }
  });
  ProcessGroup group = year.group;
  exchange::sum_vector(group, sums, exchange::kTagSampleSums);
  std::array<double, 3> se{};
  for (int k = 0; k < 3; ++k) {
    const double mean = sums[2 + 2 * k] / sums[0];
    const double variance = std::max(0.0, sums[3 + 2 * k] / sums[0] - mean * mean);
    se[k] = std::sqrt(variance) * std::sqrt(sums[1]) / sums[0];
  }
  return se;
}

}  // namespace

Extrapolation check_extrapolation(Estimation& year, const Estimation& base,
                                  const Counterfactuals& reported, ProcessGroup group) {
  Extrapolation e;
  const int K = base.K;
  const int kz = base.kz;
  e.K = K;
  if (K <= 0 || year.kz != kz) return e;
  const PredictorBounds bounds = base_predictor_bounds(base, group);
  // The year's weight outside each range, and the year's whole weight last.
  Vector outside(K + 1, 0.0);
  for_each_stretch(year.all_z, kz, [&](RowsView z, int first) {
    for (int r = 0; r < z.rows; ++r) {
      const double w = year.all_weights[first + r];
      for (int m = 0; m < K; ++m) {
        const double v = Maximize::internal_product(z.row(r), base.coefficient_set.row(m), kz);
        if (v > bounds.upper[m] || v < bounds.lower[m]) outside[m] += w;
      }
      outside[K] += w;
    }
  });
  exchange::sum_vector(group, outside, exchange::kTagSampleSums);
  for (int m = 0; m < K; ++m) {
    const double share = outside[m] / outside[K];
    if (share > kExtrapolationShare) ++e.thresholds;
    if (share > e.year_share) {
      e.year_share = share;
      e.threshold = m + 1;
    }
  }

  // r2, r3 and r4 again, with clamped linear predictors, as the reported ones were formed.
  const ClampedTerms t = clamped_terms(year, base, bounds, reported.integrated);
  const int d = year.design_length;
  const std::array<double, 3> clamped = {integrated_third_step(year, *reported.b_year, t.gated, d),
                                         integrated_third_step(year, *reported.b_year, t.other, d),
                                         integrated_third_step(year, *reported.b_base, t.other, d)};
  const std::array<double, 3> se =
      mean_standard_errors(year, t, *reported.b_year, *reported.b_base);
  for (int k = 0; k < 3; ++k) {
    e.moved[k] = reported.levels[k] - clamped[k];
    e.standard_error[k] = kExtrapolationScale[k] * se[k];
    // No move is no move even where the standard error is 0 (no row with earnings).
    e.moved_se[k] = e.moved[k] == 0.0 ? 0.0 : e.moved[k] / e.standard_error[k];
    // An infinite move flags; one that is not a number says nothing about extrapolation (a
    // singular wage regression, say, whose estimates the record flags as not finite).
    if (std::fabs(e.moved_se[k]) > kExtrapolationMoves) e.flagged = true;
  }
  if (!e.flagged || e.threshold == 0) return e;

  const double* b = base.coefficient_set.row(e.threshold - 1);
  for (int j = 1; j < kz; ++j) {
    if (e.coefficient == 0 || std::fabs(b[j]) > std::fabs(b[e.coefficient])) e.coefficient = j;
  }
  e.value = b[e.coefficient];
  const Cell cell = cell_of(e.coefficient, kz);
  e.cell = cell.name;
  if (cell.indicator >= 0) {
    Vector shares(4, 0.0);  // base weight in the cell, base weight, year weight in it, year weight
    for_each_stretch(base.all_z, kz, [&](RowsView z, int first) {
      for (int r = 0; r < z.rows; ++r) {
        if (in_cell(cell, z.row(r))) shares[0] += base.all_weights[first + r];
        shares[1] += base.all_weights[first + r];
      }
    });
    for_each_stretch(year.all_z, kz, [&](RowsView z, int first) {
      for (int r = 0; r < z.rows; ++r) {
        if (in_cell(cell, z.row(r))) shares[2] += year.all_weights[first + r];
        shares[3] += year.all_weights[first + r];
      }
    });
    exchange::sum_vector(group, shares, exchange::kTagSampleSums);
    e.base_cell_share = shares[0] / shares[1];
    e.year_cell_share = shares[2] / shares[3];
  }
  return e;
}

namespace {

std::string moves_text(const Extrapolation& e) {
  std::string text;
  for (int k = 0; k < 3; ++k) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%sr%d %+.4g (%+.3g SE of %.4g)", k == 0 ? "" : ", ",
                  k + 2, e.moved[k], e.moved_se[k], e.standard_error[k]);
    text += buffer;
  }
  return text;
}

}  // namespace

std::string extrapolation_summary(const Extrapolation& e) {
  std::string text =
      "r2 to r4 minus their values with the base year's hours model clamped to its own rows' "
      "range: " +
      moves_text(e) + "; ";
  char share[32];
  std::snprintf(share, sizeof share, "%.2f%%", 100.0 * e.year_share);
  text += std::string(share) + " of the year's weight outside";
  if (e.threshold > 0) text += " under threshold logit " + std::to_string(e.threshold);
  text += e.flagged ? "; flagged" : "; not flagged";
  return text;
}

std::string extrapolation_reason(const Extrapolation& e) {
  char coefficient[32];
  std::snprintf(coefficient, sizeof coefficient, "%.4g", e.value);
  std::string text =
      "counterfactuals r2 to r4 extrapolate the base year's hours model: they differ from "
      "their values with its linear predictors clamped to the range of the base year's own "
      "rows by " +
      moves_text(e) + " (flagged beyond " + std::to_string(static_cast<int>(kExtrapolationMoves)) +
      " SE); under its threshold logit " + std::to_string(e.threshold) + " (hours < " +
      std::to_string(e.threshold) + ") " + percent(e.year_share) +
      " of the year's weight lies outside the range of linear predictors of the "
      "base year's own rows (" +
      std::to_string(e.thresholds) + " of its " + std::to_string(e.K) + " logits beyond " +
      percent(kExtrapolationShare) + "); its largest coefficient, " + coefficient +
      " at position " + std::to_string(e.coefficient) + " of the Z row";
  if (!e.cell.empty()) {
    text += ", is on " + e.cell + ", " + percent(e.base_cell_share) +
            " of the base year's weight and " + percent(e.year_cell_share) +
            " of the year's: a sparse, nearly separated cell of the base year; merge that code "
            "with a neighbouring one or use more base-year rows, and read the participation, "
            "hours and wage-structure components of this year as unreliable";
  } else {
    text +=
        "; read the participation, hours and wage-structure components of this year as "
        "unreliable";
  }
  return text;
}
