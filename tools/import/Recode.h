#pragma once
// A recode table: single source values and ranges "a..b" (both ends included), matched as
// numbers, each mapped to a target code. A value that no entry covers is dropped, or kept as
// it is when the table says so.
#include <optional>
#include <string>
#include <vector>

namespace importer {

class Recode {
 public:
  struct Entry {
    double lo = 0.0;
    double hi = 0.0;
    double target = 0.0;
    std::string key;  // as written in the mapping, for messages
  };

  // Raises std::invalid_argument naming both keys when two entries overlap.
  Recode(std::vector<Entry> entries, bool keep_others);

  // The target code of `value`; `value` itself when no entry covers it and others are kept;
  // nothing when no entry covers it and others are dropped.
  std::optional<double> apply(double value) const;

  bool keeps_others() const { return keep_others_; }

  // Reads a recode key: a number ("-9", "73", "1.5") or a range ("0..72", "-9..-1").
  // Returns false when the text is neither, or a range runs downwards.
  static bool parse_key(const std::string& key, double& lo, double& hi);

 private:
  std::vector<Entry> entries_;  // sorted by lo, not overlapping
  bool keep_others_;
};

// Reads a whole decimal number (an optional sign, digits, a fraction, an exponent) with nothing
// before or after it but spaces; infinities and NaN are not numbers here. Exact: the double
// nearest to the text.
bool parse_number(const char* first, const char* last, double& value);

}  // namespace importer
