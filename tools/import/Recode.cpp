#include "Recode.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace importer {

bool parse_number(const char* first, const char* last, double& value) {
  while (first < last && *first == ' ') ++first;
  while (last > first && last[-1] == ' ') --last;
  // One sign at most: "+-5" and "-+5" are not numbers.
  if (first < last && *first == '+') {
    ++first;
    if (first < last && (*first == '-' || *first == '+')) return false;
  }
  if (first == last) return false;
  // Most survey codes are short whole numbers: read those directly (exact below 2^53).
  if (last - first <= 15) {
    const bool negative = *first == '-';
    const char* p = first + (negative ? 1 : 0);
    std::int64_t whole = 0;
    while (p < last && *p >= '0' && *p <= '9') whole = whole * 10 + (*p++ - '0');
    if (p == last && p > first + (negative ? 1 : 0)) {
      value = negative && whole != 0 ? -static_cast<double>(whole) : static_cast<double>(whole);
      return true;
    }
  }
  const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
  if (value == 0) value = 0.0;  // "-0" is 0: no table should show a negative zero
  return ec == std::errc() && end == last && std::isfinite(value);
}

bool Recode::parse_key(const std::string& key, double& lo, double& hi) {
  // A third dot belongs to neither end: "0...72" is not the range 0 to .72.
  if (key.find("...") != std::string::npos) return false;
  const std::size_t dots = key.find("..");
  const char* text = key.data();
  if (dots == std::string::npos) {
    if (!parse_number(text, text + key.size(), lo)) return false;
    hi = lo;
    return true;
  }
  return parse_number(text, text + dots, lo) &&
         parse_number(text + dots + 2, text + key.size(), hi) && lo <= hi;
}

Recode::Recode(std::vector<Entry> entries, bool keep_others)
    : entries_(std::move(entries)), keep_others_(keep_others) {
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.lo < b.lo; });
  for (std::size_t k = 1; k < entries_.size(); ++k) {
    if (entries_[k].lo <= entries_[k - 1].hi) {
      throw std::invalid_argument("\"" + entries_[k - 1].key + "\" and \"" + entries_[k].key +
                                  "\" overlap");
    }
  }
}

std::optional<double> Recode::apply(double value) const {
  if (entries_.size() <= 8) {
    for (const Entry& e : entries_) {
      if (value >= e.lo && value <= e.hi) return e.target;
    }
    if (keep_others_) return value;
    return std::nullopt;
  }
  // The last entry starting at or below the value is the only one that can cover it.
  auto after = std::upper_bound(entries_.begin(), entries_.end(), value,
                                [](double v, const Entry& e) { return v < e.lo; });
  if (after != entries_.begin() && value <= std::prev(after)->hi) return std::prev(after)->target;
  if (keep_others_) return value;
  return std::nullopt;
}

}  // namespace importer
