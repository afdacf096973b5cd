#include "report/statistics/Decomposition.h"

#include <cmath>
#include <limits>

namespace {

struct QuantityNames {
  std::string_view column;
  std::string_view label;
};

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

constexpr std::array<std::string_view, 5> kReverseLevels{"L1 year fitted", "L2 base people",
                                                         "L3 base wage structure", "L4 base hours",
                                                         "L5 base year fitted"};

}  // namespace

namespace {

// What the coverage suite found per split (docs/inference.md, "Tables" for split 1 and "The
// second split" for split 2): the quantities for which no interval kind covered the truth at
// close to 95%. Split 1: the hours component and its share (bias-corrected coverage 0.887 at
// 3,000 rows and 0.90 at 10,000, women 2019 against 1976). Split 2 removes the bias that made
// them so; its rows are empty.
struct SplitReliability {
  int split;
  std::array<int, 2> unreliable;  // kQuantityCount: no entry
};
constexpr std::array<SplitReliability, 2> kSplitReliability{{
    {1, {kHours, kHoursShare}},
    {2, {kQuantityCount, kQuantityCount}},
}};

int the_reported_split = 1;

}  // namespace

bool unreliable_quantity(int quantity, int split) {
  for (const SplitReliability& s : kSplitReliability) {
    if (s.split != split) continue;
    for (int q : s.unreliable) {
      if (q == quantity) return true;
    }
  }
  return false;
}

bool unreliable_quantity(int quantity) { return unreliable_quantity(quantity, the_reported_split); }

void set_reported_split(int split) { the_reported_split = split; }

int reported_split() { return the_reported_split; }

std::string_view level_label(int k, ChainOrder order) {
  return order == ChainOrder::kReverse ? kReverseLevels.at(k) : kNames.at(kR1 + k).label;
}

std::string_view component_formula(int quantity, ChainOrder order) {
  const bool reverse = order == ChainOrder::kReverse;
  switch (quantity) {
    case kParticipation:
      return reverse ? "L4 - L5" : "r1 - r2";
    case kHours:
      return reverse ? "L3 - L4" : "r2 - r3";
    case kWageStructure:
      return reverse ? "L2 - L3" : "r3 - r4";
    case kComposition:
      return reverse ? "L1 - L2" : "r4 - r5";
    case kHoursDistribution:
      return reverse ? "L3 - L5" : "r1 - r3";
    default:
      return reverse ? "L1 - L5" : "r1 - r5";
  }
}

std::string_view level_name(int k, ChainOrder order) { return level_label(k, order).substr(0, 2); }

std::string chain_sum(ChainOrder order) {
  // The components in the order the chain switches them: from the year's level down to the base
  // year's.
  const int forward[] = {kParticipation, kHours, kWageStructure, kComposition};
  const int reverse[] = {kComposition, kWageStructure, kHours, kParticipation};
  std::string text = "total change " + std::string(component_formula(kTotalChange, order)) + " =";
  for (int k = 0; k < 4; ++k) {
    const int q = order == ChainOrder::kReverse ? reverse[k] : forward[k];
    std::string label(quantity_label(q));
    label[0] = static_cast<char>(label[0] - 'A' + 'a');
    text += std::string(k == 0 ? " " : " + ") + label + " (" +
            std::string(component_formula(q, order)) + ")";
  }
  return text;
}

std::string_view quantity_name(int quantity) { return kNames.at(quantity).column; }

std::string_view quantity_label(int quantity) { return kNames.at(quantity).label; }

Quantities decompose(const Levels& r, ChainOrder order) {
  Quantities q{};
  for (int k = 0; k < 5; ++k) q[kR1 + k] = r[k];
  q[kTotalChange] = r[0] - r[4];
  if (order == ChainOrder::kReverse) {
    q[kComposition] = r[0] - r[1];
    q[kWageStructure] = r[1] - r[2];
    q[kHours] = r[2] - r[3];
    q[kParticipation] = r[3] - r[4];
  } else {
    q[kParticipation] = r[0] - r[1];
    q[kHours] = r[1] - r[2];
    q[kWageStructure] = r[2] - r[3];
    q[kComposition] = r[3] - r[4];
  }
  // Participation and hours together: the hours distribution as a whole.
  q[kHoursDistribution] = order == ChainOrder::kReverse ? r[2] - r[4] : r[0] - r[2];
  const double total = q[kTotalChange];
  const bool share_defined = std::isfinite(total) && total != 0.0;
  for (int k = 0; k < 4; ++k) {
    q[kParticipationShare + k] =
        share_defined ? q[kParticipation + k] / total : std::numeric_limits<double>::quiet_NaN();
  }
  return q;
}
