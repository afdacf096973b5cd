#include "run/groups/WorkList.h"

std::vector<WorkItem> work_list(const RunSettings& s, const std::vector<int>& done) {
  std::vector<WorkItem> items;
  for (int k = 0; k < year_count(s); ++k) {
    items.push_back({k, WorkItem::kPoint});
    if (!s.bootstrap) continue;
    const int first = k < static_cast<int>(done.size()) ? done[k] : 0;
    for (int r = first; r < s.iterations; ++r) items.push_back({k, r});
  }
  return items;
}
