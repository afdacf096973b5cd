/*
 * Turns a range or a pattern into the ordered list of replicate weight names. expand_range()
 * builds the names from its two ends without looking at the extract, while match_pattern() picks
 * them from the extract's variables and insists on a series without gaps. Both report a problem by
 * filling the fault text and returning an empty list, so callers must test the list before using
 * it.
 */
#include "ReplicateWeights.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace importer {
namespace {

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// The number written by `text` (all digits), or -1 when it is beyond kMostReplicateWeights
// (no survey numbers its replicates that far; the cut keeps the arithmetic in range).
long small_number(const std::string& text) {
  long n = 0;
  for (char c : text) {
    n = n * 10 + (c - '0');
    // Testing after each digit keeps n below 1000010, however long the text is. Leading zeros add
    // nothing: "007" gives 7.
    if (n > kMostReplicateWeights) return -1;
  }
  return n;
}

std::string numbered(const std::string& prefix, long number, int width) {
  std::string digits = std::to_string(number);
  // Width 0 means no padding; number 7 at width 3 becomes "007".
  if (static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  return prefix + digits;
}

}  // namespace

NumberedName split_numbered(const std::string& name) {
  NumberedName n;
  std::size_t start = name.size();
  while (start > 0 && is_digit(name[start - 1])) --start;
  n.prefix = name.substr(0, start);
  if (start == name.size()) return n;
  n.digits = static_cast<int>(name.size() - start);
  n.number = small_number(name.substr(start));
  return n;
}

std::vector<std::string> expand_range(const std::string& from, const std::string& to,
                                      std::string& fault) {
  const NumberedName a = split_numbered(from);
  const NumberedName b = split_numbered(to);
  // A negative number covers both a name without trailing digits and a number beyond the limit.
  if (a.number < 0 || b.number < 0 || a.prefix != b.prefix) {
    fault = "from and to must be the same name followed by a number up to " +
            std::to_string(kMostReplicateWeights) + " (\"REPWTP1\" and \"REPWTP160\")";
    return {};
  }
  // Only a leading zero in a number of several digits asks for padding, so "W0" counts as unpadded
  // and "W01" has width 2.
  const int width = a.digits > 1 && from[a.prefix.size()] == '0' ? a.digits : 0;
  if (width > 0 && b.digits != width) {
    fault = "\"" + from + "\" pads its number to " + std::to_string(width) + " digits, \"" + to +
            "\" does not";
    return {};
  }
  if (b.number - a.number + 1 < 2) {
    fault = "the range must run upwards over at least 2 replicate weights";
    return {};
  }
  std::vector<std::string> names;
  for (long k = a.number; k <= b.number; ++k) names.push_back(numbered(a.prefix, k, width));
  return names;
}

bool valid_pattern(const std::string& pattern) {
  return std::count(pattern.begin(), pattern.end(), '*') == 1 && pattern != "*";
}

std::vector<std::string> match_pattern(const std::string& pattern,
                                       const std::vector<std::string>& variables,
                                       std::string& fault) {
  const std::size_t star = pattern.find('*');
  const std::string before = pattern.substr(0, star);
  const std::string after = pattern.substr(star + 1);
  std::map<long, std::string> by_number;
  for (const std::string& v : variables) {
    // The size test leaves at least one character for the star, and keeps the text before and
    // after it from matching the same characters.
    if (v.size() <= before.size() + after.size() || v.compare(0, before.size(), before) != 0 ||
        v.compare(v.size() - after.size(), after.size(), after) != 0) {
      continue;
    }
    const std::string middle = v.substr(before.size(), v.size() - before.size() - after.size());
    if (!std::all_of(middle.begin(), middle.end(), is_digit)) continue;
    const long number = small_number(middle);
    if (number < 0) {
      fault =
          "variable " + v + " numbers a replicate beyond " + std::to_string(kMostReplicateWeights);
      return {};
    }
    // Keyed by number, the map puts 2 before 10 whatever the column order, and exposes names such
    // as "W01" and "W1" that share a number.
    const auto [at, inserted] = by_number.emplace(number, v);
    if (!inserted) {
      fault = "variables " + at->second + " and " + v + " both give replicate number " +
              std::to_string(number);
      return {};
    }
  }
  if (by_number.size() < 2) {
    fault = by_number.empty() ? "no variable matches it"
                              : "only " + by_number.begin()->second +
                                    " matches it, and the estimator needs at least 2 replicate "
                                    "weights";
    return {};
  }
  std::vector<std::string> names;
  // The series may start at any number, but must then rise by 1: after 1 and 2, finding 4 reports
  // 3 as absent. The first name always matches, so names.back() in the message has an element to
  // read.
  long expected = by_number.begin()->first;
  for (const auto& [number, name] : by_number) {
    if (number != expected) {
      fault = "the matching variables run from " + by_number.begin()->second + " to " +
              by_number.rbegin()->second + " without replicate number " + std::to_string(expected) +
              " (" + names.back() + " is followed by " + name +
              "); the variance formulas need every replicate of the series";
      return {};
    }
    names.push_back(name);
    ++expected;
  }
  return names;
}

}  // namespace importer
