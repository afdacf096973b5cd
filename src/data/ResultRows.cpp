/*
 * Moves result rows between memory and text tables. Writing copies the rows into a Matrix and
 * hands it to SaveData; reading goes from LoadData through result_rows_fault to result_rows. The
 * check has to come before the conversion, which copies six values from each row without looking
 * at the table's width.
 */
#include "data/ResultRows.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"

void save_result_rows(const std::string& file_name, std::span<const ResultRow> rows) {
  Matrix table(static_cast<int>(rows.size()), kResultColumns);
  for (int r = 0; r < table.rows(); ++r) std::copy(rows[r].begin(), rows[r].end(), table.row(r));
  SaveData().SaveTxt(file_name, table, table.rows(), kResultColumns);
}

std::string result_rows_fault(const Matrix& table, const ResultRowsRules& rules) {
  // The writer puts six columns in the header even of a table without rows.
  if (table.cols() != kResultColumns) {
    return "expected " + std::to_string(kResultColumns) + " columns (year, r1 to r5), found " +
           std::to_string(table.cols());
  }
  std::set<int> years;
  for (int i = 0; i < table.rows(); ++i) {
    const double value = table(i, 0);
    // The negated range test also rejects a value that is not a number, and the floor test rejects
    // 1999.5. Whatever passes converts exactly to int below.
    if (!(value >= survey::kFirstYear && value <= survey::kLastYear) ||
        value != std::floor(value)) {
      return "row " + std::to_string(i + 1) + " does not start with a whole year from " +
             std::to_string(survey::kFirstYear) + " to " + std::to_string(survey::kLastYear);
    }
    const int year = static_cast<int>(value);
    if (rules.year && year != *rules.year) {
      return "row " + std::to_string(i + 1) + " holds year " + std::to_string(year) +
             ", the file name says " + std::to_string(*rules.year);
    }
    // insert reports false in second when the year is already in the set. Without distinct_years
    // nothing is inserted, so repeated years pass, as a bootstrap file with one row per
    // replication needs.
    if (rules.distinct_years && !years.insert(year).second) {
      return "year " + std::to_string(year) + " appears twice";
    }
  }
  return {};
}

// Precondition: the table has kResultColumns columns, as result_rows_fault establishes.
std::vector<ResultRow> result_rows(const Matrix& table) {
  std::vector<ResultRow> rows(static_cast<std::size_t>(table.rows()));
  for (int r = 0; r < table.rows(); ++r) {
    std::copy(table.row(r), table.row(r) + kResultColumns, rows[r].begin());
  }
  return rows;
}

std::vector<ResultRow> read_result_rows(const std::string& file_name,
                                        const ResultRowsRules& rules) {
  LoadData reader;
  const Matrix table = reader.LoadTxt(file_name);
  const std::string fault = result_rows_fault(table, rules);
  if (!fault.empty()) throw InputError(file_name + ": " + fault);
  return result_rows(table);
}
