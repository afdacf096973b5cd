#pragma once
// The per-year files of the detailed decomposition (-detail 1), written beside the bootstrap
// files: "detail_<gender>_<year>.txt", a text table with one row per replication
//   year, replication, wage structure by group (G values), composition by group (G values)
// where replication 0 is the point estimate (every weight 1) and 1, 2, ... the bootstrap
// replications in order; the G covariate groups are named, with their design-row entries, in the
// run record.
#include <optional>
#include <string>

#include "data/SurveyTable.h"

namespace survey {

inline std::string detail_file_prefix(int gender) {
  return "detail_" + std::to_string(gender) + "_";
}

inline std::string detail_file_name(int gender, int year) {
  return detail_file_prefix(gender) + std::to_string(year) + ".txt";
}

// The year of a detail file of the gender with this file name; nothing for any other name.
inline std::optional<int> detail_file_year(const std::string& name, int gender) {
  return year_in_file_name(name, detail_file_prefix(gender), ".txt", 4, 4);
}

}  // namespace survey
