#pragma once
// The per-year files of the detailed decomposition (-detail 1), written beside the bootstrap
// files: "detail_<gender>_<year>.txt", a text table with one row per replication
//   year, replication, wage structure by group (G values), composition by group (G values)
// where replication 0 is the point estimate (every weight 1) and 1, 2, ... the bootstrap
// replications in order; the G covariate groups are named, with their design-row entries, in the
// run record.
#include <optional>
#include <string>

namespace survey {

inline std::string detail_file_prefix(int gender) {
  return "detail_" + std::to_string(gender) + "_";
}

inline std::string detail_file_name(int gender, int year) {
  return detail_file_prefix(gender) + std::to_string(year) + ".txt";
}

// The year of a detail file of the gender with this file name; nothing for any other name.
inline std::optional<int> detail_file_year(const std::string& name, int gender) {
  const std::string prefix = detail_file_prefix(gender);
  const std::string suffix = ".txt";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::nullopt;
  }
  const std::string digits =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  if (digits.size() != 4) return std::nullopt;
  int year = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace survey
