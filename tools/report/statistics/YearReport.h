#pragma once
// One year's line of the report: every estimate, component and share with its bootstrap summary.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "report/inputs/ReportInputs.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/Decomposition.h"
#include "report/statistics/ReplicateVariance.h"

struct YearReport {
  int year = 0;
  std::array<Summary, kQuantityCount> quantities{};
  bool has_bootstrap = false;
  bool has_point = false;  // the results table holds the year
  bool is_base_year = false;
  int replications_read = 0;  // rows of the year's bootstrap file
  // Replications left out because a level is not a finite number: nan (a singular wage
  // regression gives nan) and +-inf (an overflow) counted apart.
  int left_out_nan = 0;
  int left_out_inf = 0;
  // The run record's flag: some fit of the year did not converge strongly, or a regression was
  // singular; `flags` says which.
  bool flagged = false;
  std::vector<std::string> flags;
  // Of the record's bootstrap replications of the year, how many had such a fit (when recorded).
  int flagged_replications = 0;
  int recorded_replications = 0;
  // Replications the run (or the pooled runs) asked for with -iterations; 0 when not recorded.
  int replications_asked = 0;
  // Set by ReportCautions: the estimates are withheld (no point estimate), and per quantity why
  // its standard error or interval is withheld (too few replications); written by every output.
  bool point_withheld = false;
  std::array<std::string, kQuantityCount> se_notes{};
  std::array<std::string, kQuantityCount> interval_notes{};
  // The finite draws each quantity's summary used, in replication order (empty without bootstrap
  // files, and for the base year's changes and shares): the charts' bootstrap bias and the
  // figure of a year's bootstrap distributions.
  std::array<std::vector<double>, kQuantityCount> draws;

  int replications_left_out() const { return left_out_nan + left_out_inf; }
};

struct ReportOptions {
  std::optional<int> base_year;
  IntervalKind interval = kDefaultInterval;
  // Replications of replicate weights: standard errors by their formula, normal intervals.
  std::optional<ReplicateFormula> replicate;
  ChainOrder order = ChainOrder::kForward;  // which chain the levels are (the run's -order)
};

// Joins the results table and the bootstrap files by year; either may be empty, and a year may
// appear in only one of them. The point estimate of a quantity is the results table's value when
// the year is there, else the bootstrap mean (which the report itself never prints as an estimate:
// see withhold_missing_points in ReportCautions). A replication holding a level that is not a
// finite number is left out of every quantity and counted; a replication whose total change is zero
// is also left out of the four shares. Years come out in ascending order.
//
// The base year's own row compares the base year with itself, so its total change and its four
// components are zero by definition: they are reported as exact zeros without standard error or
// interval, and its shares are undefined. Its levels keep their bootstrap summaries (they measure
// the base year's mean earnings like any other year's).
std::vector<YearReport> build_report(const std::vector<YearLevels>& results,
                                     const std::vector<BootstrapYear>& bootstrap,
                                     const ReportOptions& options = {});

// Whether the quantity's estimate in this year is a value the tables produced (and so is reported
// even when it is not finite) rather than an undefined statistic.
bool estimate_is_reported(const YearReport& year, int quantity);

// Whether some year of the report has bootstrap replications; whether its run record flags some
// year.
bool any_bootstrap(const std::vector<YearReport>& report);
bool any_flag(const std::vector<YearReport>& report);
