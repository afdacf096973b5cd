#pragma once
// The detailed decomposition in the report: per year, the contribution of each covariate group to
// the wage-structure and composition components, with bootstrap standard errors and intervals as
// for the components, from the estimator's detail files (-detail 1; layout in data/DetailFiles.h).
//
// Failures: IOException(path) when a file cannot be opened; InputError naming the file and the
// fault when a table does not have the layout of a detail file of its year.
#include <string>
#include <utility>
#include <vector>

#include "foundation/Matrix.h"
#include "report/model/Chart.h"
#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/products/ReportCharts.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/ReplicateVariance.h"
#include "report/statistics/ReportCautions.h"
#include "report/statistics/RunDescription.h"

// The groups of the estimator's design row, in the column order of its detail files; a run record
// that names them takes precedence.
std::vector<std::string> default_detail_groups();

struct DetailYear {
  int year = 0;
  std::string file;
  bool has_point = false;  // a row of replication 0
  std::vector<double> point_wage, point_composition;
  std::vector<std::vector<double>> draws_wage, draws_composition;  // bootstrap replications
};

// The rows of a detail file of `year` with `groups` covariate groups.
DetailYear detail_from_table(const Matrix& table, int year, std::size_t groups,
                             const std::string& source);

// The detail files of the gender in the folder as (year, path), sorted by year; none is no fault.
std::vector<std::pair<int, std::string>> find_detail_files(const std::string& dir, int gender);

std::vector<DetailYear> read_detail_files(const std::vector<std::pair<int, std::string>>& files,
                                          std::size_t groups);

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

// The tidy table (detailed_<gender>.csv): year, component, group, estimate, se, ci_low, ci_high,
// replications, gender, base_year, and a note column when something is provisional or withheld.
Table detail_rows(const std::vector<DetailSummary>& years, const std::vector<std::string>& groups,
                  const RunDescription& run);

// The document (detailed_<gender>.md): a table per year, the groups as rows, wage structure and
// composition as columns, with their sums, which are the two components.
Document detail_document(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run);

// The `largest` groups of one component (wage structure, or composition when `composition`) over
// the years, ranked by their largest absolute contribution in any year, one panel each with its
// intervals; named detail-wage-structure or detail-composition, with its caption (opened, as
// every chart's, by the run's warnings).
ReportChart detail_chart(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run,
                         bool composition, std::size_t largest = 4);
