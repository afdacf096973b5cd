/*
 * Gives each year a consecutive block of item numbers and turns a number back into a year and
 * replication. The constructor sums the block lengths into first_, and operator[] searches those
 * sums.
 */
#include "run/groups/WorkList.h"

#include <algorithm>
#include <stdexcept>

WorkList::WorkList(const RunSettings& s, const std::vector<int>& done) {
  const int years = std::max(0, year_count(s));
  first_.reserve(static_cast<std::size_t>(years) + 1);
  first_replication_.reserve(static_cast<std::size_t>(years));
  std::int64_t next = 0;
  for (int k = 0; k < years; ++k) {
    first_.push_back(next);
    const int first = k < static_cast<int>(done.size()) ? std::max(0, done[k]) : 0;
    first_replication_.push_back(first);
    next += 1;  // the point estimate
    if (s.bootstrap && first < s.iterations) next += s.iterations - first;
  }
  first_.push_back(next);
}

WorkItem WorkList::operator[](std::int64_t number) const {
  if (number < 0 || number >= size()) throw std::out_of_range("work item out of range");
  // The year whose items start at or before `number`, the last such.
  const auto after = std::upper_bound(first_.begin(), first_.end() - 1, number);
  // With two years, 5 iterations and done = {3}, first_ is 0, 3, 9; item 2 gives k = 0, offset 2
  // and replication 3 + 1 = 4.
  const int k = static_cast<int>(after - first_.begin()) - 1;
  const std::int64_t offset = number - first_[k];
  if (offset == 0) return {k, WorkItem::kPoint};
  return {k, first_replication_[k] + static_cast<int>(offset - 1)};
}
