/*
 * Names non-finite values and sorts quantities into reported and undefined by their index range.
 */
#include "ValueText.h"

#include <cmath>

std::string non_finite_text(double value) {
  // NaN is tested first: it compares false with 0 and would come out as -inf.
  if (std::isnan(value)) return "nan";
  return value > 0 ? "inf" : "-inf";
}

bool estimate_is_reported(const YearReport& year, int quantity) {
  const bool share = quantity >= kParticipationShare && quantity <= kCompositionShare;
  return year.has_point && !share;
}
