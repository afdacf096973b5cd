/*
 * Checks the form of a number first, then accumulates its digits, and writes the result only after
 * the range test.
 */
#include "run/settings/WholeNumber.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

bool parse_whole(std::string_view text, long long low, long long high, long long& out) {
  std::size_t pos = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (pos >= text.size() ||
      !std::all_of(text.begin() + pos, text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  // Digits beyond what fits are refused before they can overflow the accumulation.
  constexpr long long kLimit = static_cast<long long>(UINT32_MAX) + static_cast<long long>(INT_MAX);
  long long number = 0;
  for (; pos < text.size(); ++pos) {
    number = number * 10 + (text[pos] - '0');
    // The limit is 6442450942, so number * 10 + 9 stays far below the maximum of long long at
    // every step. Negative numbers are accumulated as magnitudes under the same limit.
    if (number > kLimit) return false;
  }
  if (text[0] == '-') number = -number;
  if (number < low || number > high) return false;
  out = number;
  return true;
}
