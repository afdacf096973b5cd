/*
 * Turns the year range and the replications already done into an ordered work list.
 */
#include "run/WorkList.h"

int year_count(const RunSettings& s) {
  return s.end_year >= s.start_year ? s.end_year - s.start_year + 1 : 0;
}

std::vector<WorkItem> work_list(const RunSettings& s, const std::vector<int>& done) {
  const int per_year = s.bootstrap ? s.iterations : 1;
  std::vector<WorkItem> items;
  for (int k = 0; k < year_count(s); ++k) {
    // With 10 iterations and done[k] = 4, replications 4 to 9 remain.
    const int first = k < static_cast<int>(done.size()) ? done[k] : 0;
    for (int r = first; r < per_year; ++r) items.push_back({k, r});
  }
  return items;
}
