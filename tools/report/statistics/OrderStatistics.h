#pragma once
// The decomposition in both orders of the chain and their average: the usual robustness check of
// a sequential decomposition, whose components depend on the order in which the ingredients are
// switched from the base year to the survey year. Given the runs of the same study with -order 1
// and -order 2, per year and component: the forward estimate, the reverse estimate and their mean.
// With bootstrap files of both runs, which draw the same weights (the same seed, the same
// replications), the replications are paired by their number, so the average has its own
// bootstrap distribution.
#include <array>
#include <optional>
#include <vector>

#include "report/inputs/ReportInputs.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/Decomposition.h"
#include "report/statistics/ReplicateVariance.h"
#include "report/statistics/ReportCautions.h"

struct OrderRun {
  std::vector<YearLevels> results;
  std::vector<BootstrapYear> bootstrap;
};

// The four components, participation to composition.
struct OrderYear {
  int year = 0;
  bool is_base_year = false;
  bool has_bootstrap = false;
  std::array<Summary, 4> forward{}, reverse{}, average{};
  // Why a standard error or an interval is left out (too few replications).
  std::array<WithheldNotes, 4> forward_withheld{}, reverse_withheld{}, average_withheld{};
};

// The years both runs hold. A replication with a level that is not finite is left out in pairs.
// The standard errors and intervals of too few replications are left out as the components' are
// (withhold_below_minimums).
std::vector<OrderYear> compare_orders(const OrderRun& forward, const OrderRun& reverse,
                                      IntervalKind interval, std::optional<int> base_year,
                                      std::optional<ReplicateFormula> replicate = std::nullopt);
