#pragma once
// One year's line of the report: every estimate, component and share with its bootstrap summary.
#include <array>
#include <vector>

#include "BootstrapStatistics.h"
#include "Decomposition.h"
#include "ReportInputs.h"

struct YearReport {
  int year = 0;
  std::array<Summary, kQuantityCount> quantities{};
  bool has_bootstrap = false;
  int replications_read = 0;      // rows of the year's bootstrap file
  int replications_left_out = 0;  // of which hold a level that is not a number (singular fit)
};

// Joins the results table and the bootstrap files by year; either may be empty, and a year may
// appear in only one of them. The point estimate of a quantity is the results table's value when
// the year is there, else the bootstrap mean. A replication holding a level that is not a finite
// number is left out of every quantity and counted in replications_left_out; a replication whose
// total change is zero is also left out of the four shares. Years come out in ascending order.
std::vector<YearReport> build_report(const std::vector<YearLevels>& results,
                                     const std::vector<BootstrapYear>& bootstrap);
