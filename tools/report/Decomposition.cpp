/*
 * Splits the change between two fitted levels into four successive differences and their shares,
 * and names each quantity for output.
 */
#include "Decomposition.h"

#include <cmath>
#include <limits>

namespace {

struct QuantityNames {
  std::string_view column;
  std::string_view label;
};

// Entries are looked up by quantity index, so their order must match the constants used in
// decompose.
constexpr std::array<QuantityNames, kQuantityCount> kNames{{
    {"r1", "r1 year fitted"},
    {"r2", "r2 base participation"},
    {"r3", "r3 base hours"},
    {"r4", "r4 base wage structure"},
    {"r5", "r5 base year fitted"},
    {"total_change", "Total change"},
    {"participation", "Participation"},
    {"hours", "Hours"},
    {"wage_structure", "Wage structure"},
    {"composition", "Composition"},
    {"participation_share", "Participation share"},
    {"hours_share", "Hours share"},
    {"wage_structure_share", "Wage structure share"},
    {"composition_share", "Composition share"},
    {"hours_distribution", "Hours distribution"},
}};

}  // namespace

bool unreliable_quantity(int quantity) { return quantity == kHours || quantity == kHoursShare; }

std::string_view quantity_name(int quantity) { return kNames.at(quantity).column; }

std::string_view quantity_label(int quantity) { return kNames.at(quantity).label; }

Quantities decompose(const Levels& r) {
  Quantities q{};
  for (int k = 0; k < 5; ++k) q[kR1 + k] = r[k];
  // The four parts telescope to the total: levels 10, 9, 7, 6, 5 give 1 + 2 + 1 + 1 = 5, with
  // shares 0.2, 0.4, 0.2 and 0.2.
  q[kTotalChange] = r[0] - r[4];
  q[kParticipation] = r[0] - r[1];
  q[kHours] = r[1] - r[2];
  q[kWageStructure] = r[2] - r[3];
  q[kComposition] = r[3] - r[4];
  // Equals participation plus hours, 3 in that example.
  q[kHoursDistribution] = r[0] - r[2];
  const double total = q[kTotalChange];
  const bool share_defined = std::isfinite(total) && total != 0.0;
  // Relies on the four parts, and likewise their shares, having consecutive indexes in the same
  // order.
  for (int k = 0; k < 4; ++k) {
    q[kParticipationShare + k] =
        share_defined ? q[kParticipation + k] / total : std::numeric_limits<double>::quiet_NaN();
  }
  return q;
}
