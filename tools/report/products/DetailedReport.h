#pragma once
// The detailed decomposition in the report: per year, the contribution of each covariate group to
// the wage-structure and composition components, with bootstrap standard errors and intervals as
// for the components (statistics/DetailStatistics.h, from the detail files of
// inputs/DetailInputs.h), as a tidy table, a document and charts.
#include <string>
#include <utility>
#include <vector>

#include "report/model/Chart.h"
#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/products/ReportCharts.h"
#include "report/statistics/DetailStatistics.h"
#include "report/statistics/RunDescription.h"

// The tidy table (detailed_<gender>.csv): year, component, group, estimate, se, ci_low, ci_high,
// replications, gender, base_year, and a note column when something is provisional or withheld.
Table detail_rows(const std::vector<DetailSummary>& years, const std::vector<std::string>& groups,
                  const RunDescription& run);

// The document (detailed_<gender>.md): a table per year, the groups as rows, wage structure and
// composition as columns, with their sums, which are the two components.
Document detail_document(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run);

// The LaTeX file (detailed_<gender>.tex): one table, a heading row per year over its groups'
// contributions to wage structure and composition and their sums, with labels and notes as the
// report's other tables.
Document detail_tables(const std::vector<DetailSummary>& years,
                       const std::vector<std::string>& groups, const RunDescription& run);

// The `largest` groups of one component (wage structure, or composition when `composition`) over
// the years, ranked by their largest absolute contribution in any year, one panel each with its
// intervals; named detail-wage-structure or detail-composition, with its caption (opened, as
// every chart's, by the run's warnings).
ReportChart detail_chart(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run,
                         bool composition, std::size_t largest = 4);
