/*
 * Places a year's people in the base year's hours model. The education dummies in the Z rows are
 * centred on the year's own shares, so base_centred_z first moves them, and their experience
 * interactions, to the base year's shares. base_centred_categories then applies the base year's
 * coefficients to those rows.
 */
#include "estimation/BaseCentring.h"

#include <limits>

#include "estimation/EstimationKernels.h"
#include "foundation/Matrix.h"
#include "foundation/RowsView.h"

namespace {
constexpr int kFirstDummy = 1;         // d_2 .. d_6 at Z positions 1 to 5
constexpr int kExperience = 8;         // x, column 19
constexpr int kFirstInteraction = 12;  // x d_j .. x^4 d_j / 10000 at 12 + 4 (j - 2) + k
constexpr double kScale[4] = {1.0, 100.0, 1000.0, 10000.0};
}  // namespace

std::vector<double> centring_shares(const Estimation& side, ProcessGroup group) {
  // d_j = 1 - s_j in the cell and -s_j outside it, so any row tells s_j.
  Vector shares(5, -std::numeric_limits<double>::infinity());
  // A process without rows keeps minus infinity, which loses in the maximum below, so it still
  // receives the shares from the others.
  if (side.n_all > 0) {
    const Vector z = side.all_z_row(0);
    for (int j = 0; j < 5; ++j) {
      const double d = z[kFirstDummy + j];
      // With a share of 0.3, a row in the cell holds 0.7 and gives 1 - 0.7, and a row outside
      // holds -0.3 and gives 0.3.
      shares[j] = d > 0.0 ? 1.0 - d : -d;
    }
  }
  exchange::max_vector(group, shares, exchange::kTagSampleSums);
  return std::vector<double>(shares.begin(), shares.end());
}

Matrix base_centred_z(const Estimation& year, const Estimation& base, ProcessGroup group) {
  const std::vector<double> own = centring_shares(year, group);
  const std::vector<double> target = centring_shares(base, group);
  Matrix z = year.all_z.matrix(year.kz);
  for (int i = 0; i < year.n_all; ++i) {
    double* to = z.row(i);
    const double x = to[kExperience];
    for (int j = 0; j < 5; ++j) {
      // With shares 0.30 and 0.25 the shift is 0.05: 0.70 becomes 0.75 in the cell and -0.30
      // becomes -0.25 outside it, so membership need not be known.
      const double shift = own[j] - target[j];  // d_j at the base year's shares
      to[kFirstDummy + j] += shift;
      double power = x;
      for (int k = 0; k < 4; ++k) {
        // An interaction is linear in d_j, so it moves by the shift times its scaled power: x = 20
        // at k = 1 adds 400 * 0.05 / 100 = 0.2.
        to[kFirstInteraction + 4 * j + k] += power * shift / kScale[k];
        power *= x;
      }
    }
  }
  return z;
}

std::vector<int> base_centred_categories(const Estimation& year, const Estimation& base,
                                         ProcessGroup group) {
  const Matrix z = base_centred_z(year, base, group);
  std::vector<int> categories(static_cast<std::size_t>(year.n_all), base.K);
  // Each person keeps their own pit value from the year, while coefficients and K come from the
  // base, so both sides need the same Z column layout.
  hours_categories(RowsView(z).slice(0, year.n_all).leading(year.kz), year.pit_values.data(),
                   base.coefficient_set, base.K, categories.data());
  return categories;
}
