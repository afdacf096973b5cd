#pragma once
// The rows of results the estimator writes, one [year, r1, ..., r5] per row: the results table
// (results_noboot_<gender>_.txt, one row per year) and the bootstrap files (one per year, one row
// per replication). Both are text tables of SaveData's format: "<rows>\t6", then each row's six
// values in %.15g, each followed by a tab. The driver writes them here; resume and the report read
// them back through the same rules.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "foundation/Matrix.h"

// [year, r1, r2, r3, r4, r5]:
//  r1  the year's fitted mean earnings (year's people, hours model and wage coefficients);
//  r2  as r1, counting a person only when the base year's hours model also gives them positive
//      hours (participation from the base year);
//  r3  hours categories from the base year's hours distribution;
//  r4  as r3 with the base year's wage coefficients;
//  r5  the base year's fitted mean earnings.
using ResultRow = std::array<double, 6>;
inline constexpr int kResultColumns = 6;

// Writes rows as a table of result rows, replacing the file crash-safely (SaveData::SaveTxt).
void save_result_rows(const std::string& file_name, std::span<const ResultRow> rows);

// What a table of result rows must hold beyond its six columns of rows that start with a whole
// four-digit year.
struct ResultRowsRules {
  std::optional<int> year;      // a bootstrap file: every row's year
  bool distinct_years = false;  // a results table: no year twice
};

// The first way the table breaks the rules, in words that follow "<file>: ", or empty:
//   "expected 6 columns (year, r1 to r5), found C"
//   "row R does not start with a whole year from 1000 to 9999"
//   "row R holds year Y, the file name says X"
//   "year Y appears twice"
std::string result_rows_fault(const Matrix& table, const ResultRowsRules& rules);

// The rows of a table with six columns, as they stand.
std::vector<ResultRow> result_rows(const Matrix& table);

// The rows of the table in file_name. Raises IOException(file_name) when it cannot be opened, and
// InputError "<file>: <fault>" when it is not a table (LoadData) or breaks the rules.
std::vector<ResultRow> read_result_rows(const std::string& file_name, const ResultRowsRules& rules);
