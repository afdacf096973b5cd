#pragma once
// The decomposition in both orders of the chain and their average (statistics/OrderStatistics.h)
// as a tidy table and a document.
#include <string>
#include <vector>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/OrderStatistics.h"
#include "report/statistics/RunDescription.h"

// The tidy table (orders_<gender>.csv): year, component, order (forward, reverse, average),
// estimate, se, ci_low, ci_high, replications, gender, base_year, unreliable, and a note column
// when something is provisional or withheld.
Table orders_rows(const std::vector<OrderYear>& years, const RunDescription& run);

// The document (orders_<gender>.md): one table per component, the three orders side by side.
Document orders_document(const std::vector<OrderYear>& years, const RunDescription& run);

// The LaTeX file (orders_<gender>.tex): one table, a heading row per component over its years,
// the three orders side by side, with labels and notes as the report's other tables.
Document orders_tables(const std::vector<OrderYear>& years, const RunDescription& run);
