#pragma once
// The pieces of work of a run, in the order of its standard output: year by year, first the
// replication without bootstrap draws (the year's point estimate, its row of the results table),
// then with bootstrap every replication in order.
#include <cstdint>
#include <vector>

#include "run/settings/RunSettings.h"

struct WorkItem {
  int year_index = 0;        // 0 for the start year
  int replication = kPoint;  // kPoint, or 0 .. iterations - 1 with bootstrap

  static constexpr int kPoint = -1;  // the replication without draws
  bool is_point() const { return replication == kPoint; }
};

// The run's items, leaving out the first done[k] bootstrap replications of year k (a resumed
// run; empty `done` leaves out nothing). The point estimates draw nothing and are always run.
std::vector<WorkItem> work_list(const RunSettings& settings, const std::vector<int>& done = {});
