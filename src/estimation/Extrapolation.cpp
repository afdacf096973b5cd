#include "estimation/Extrapolation.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "foundation/Matrix.h"

namespace {

double linear_predictor(const double* z, const double* b, int kz) {
  double s = 0.0;
  for (int j = 0; j < kz; ++j) s += z[j] * b[j];
  return s;
}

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

std::optional<Extrapolation> find_extrapolation(const Estimation& year, const Estimation& base,
                                                ProcessGroup group) {
  const int K = base.K;
  const int kz = base.kz;
  if (K <= 0 || year.kz != kz) return std::nullopt;
  // The range of every logit's linear predictor over the base rows: [max, -min] per logit.
  Vector range(2 * K, -std::numeric_limits<double>::infinity());
  for_each_stretch(base.all_z, kz, [&](RowsView z, int) {
    for (int r = 0; r < z.rows; ++r) {
      for (int m = 0; m < K; ++m) {
        const double v = linear_predictor(z.row(r), base.coefficient_set.row(m), kz);
        range[2 * m] = std::max(range[2 * m], v);
        range[2 * m + 1] = std::max(range[2 * m + 1], -v);
      }
    }
  });
  exchange::max_vector(group, range, exchange::kTagSampleSums);
  // The year's weight outside each range, and the year's whole weight last.
  Vector outside(K + 1, 0.0);
  for_each_stretch(year.all_z, kz, [&](RowsView z, int first) {
    for (int r = 0; r < z.rows; ++r) {
      const double w = year.all_weights[first + r];
      for (int m = 0; m < K; ++m) {
        const double v = linear_predictor(z.row(r), base.coefficient_set.row(m), kz);
        if (v > range[2 * m] || -v > range[2 * m + 1]) outside[m] += w;
      }
      outside[K] += w;
    }
  });
  exchange::sum_vector(group, outside, exchange::kTagSampleSums);

  Extrapolation e;
  e.K = K;
  for (int m = 0; m < K; ++m) {
    const double share = outside[m] / outside[K];
    if (share > kExtrapolationShare) ++e.thresholds;
    if (share > e.year_share) {
      e.year_share = share;
      e.threshold = m + 1;
    }
  }
  if (e.thresholds == 0) return std::nullopt;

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

std::string extrapolation_reason(const Extrapolation& e) {
  char coefficient[32];
  std::snprintf(coefficient, sizeof coefficient, "%.4g", e.value);
  std::string text =
      "counterfactuals r2 to r4 extrapolate the base year's hours model: under its "
      "threshold logit " +
      std::to_string(e.threshold) + " (hours < " + std::to_string(e.threshold) + ") " +
      percent(e.year_share) +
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
