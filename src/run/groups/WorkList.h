#pragma once
// The pieces of work of a run, in the order of its standard output: year by year, first the
// replication without bootstrap draws (the year's point estimate, its row of the results table),
// then with bootstrap every replication in order.
//
// The list is not stored: item numbers are handed out from a shared counter and each is turned
// into (year, replication) by arithmetic over the years, so that a run's memory does not grow
// with -iterations (a list of every item of 2^31 replications would take tens of gigabytes
// before any work).
#include <cstdint>
#include <vector>

#include "run/settings/RunSettings.h"

struct WorkItem {
  int year_index = 0;        // 0 for the start year
  int replication = kPoint;  // kPoint, or 0 .. iterations - 1 with bootstrap

  static constexpr int kPoint = -1;  // the replication without draws
  bool is_point() const { return replication == kPoint; }

  bool operator==(const WorkItem&) const = default;
};

class WorkList {
 public:
  // The run's items, leaving out the first done[k] bootstrap replications of year k (a resumed
  // run; empty `done` leaves out nothing). The point estimates draw nothing and are always run.
  WorkList(const RunSettings& settings, const std::vector<int>& done = {});

  std::int64_t size() const { return first_.back(); }

  // Item `number`, 0 <= number < size().
  WorkItem operator[](std::int64_t number) const;

  // The number of the last item of the year at `year_index` (its point estimate when it has no
  // bootstrap replication to run).
  std::int64_t last_of(int year_index) const { return first_[year_index + 1] - 1; }

 private:
  std::vector<std::int64_t> first_;     // per year: its first item number; then size()
  std::vector<int> first_replication_;  // per year: the first bootstrap replication to run
};

inline WorkList work_list(const RunSettings& settings, const std::vector<int>& done = {}) {
  return WorkList(settings, done);
}
