#pragma once
// The pieces of work of a run, in the order of its standard output: with bootstrap every
// replication of every year (year by year, replications in order), without bootstrap every
// year once.
#include <cstdint>
#include <vector>

#include "run/CommandLine.h"

struct WorkItem {
  int year_index = 0;   // 0 for the start year
  int replication = 0;  // 0 .. iterations - 1 with bootstrap, 0 without
};

// The run's items, leaving out the first done[k] replications of year k (a resumed run; empty
// `done` leaves out nothing).
std::vector<WorkItem> work_list(const RunSettings& settings, const std::vector<int>& done = {});

// Years of the run, start to end (none when the start year is after the end year).
int year_count(const RunSettings& settings);
