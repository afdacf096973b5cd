#pragma once
// The summaries of the detailed decomposition: per year and covariate group, the contributions to
// the wage-structure and composition components with their standard errors and intervals, as the
// components have theirs.
#include <optional>
#include <vector>

#include "report/inputs/DetailInputs.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/ReplicateVariance.h"
#include "report/statistics/ReportCautions.h"

// One year's summaries, one per group. The base year's contributions are zero by definition.
struct DetailSummary {
  int year = 0;
  bool is_base_year = false;
  bool has_bootstrap = false;
  std::vector<Summary> wage_structure, composition;
  // Per group, why its standard error or interval is left out (too few replications).
  std::vector<WithheldNotes> wage_structure_withheld, composition_withheld;
};

// The standard errors and intervals of too few replications are left out as the components' are
// (withhold_below_minimums: an interval needs 20 bootstrap replications, or 2 of replicate
// weights; a standard error 2).
std::vector<DetailSummary> summarise_detail(
    const std::vector<DetailYear>& years, std::size_t groups, IntervalKind interval,
    std::optional<int> base_year, std::optional<ReplicateFormula> replicate = std::nullopt);
