/*
 * Converts between a year's detail rows in memory and its text file. detail_table() puts the year
 * and replication number before each row and write_detail_file() saves the result;
 * detail_rows_on_file() reads such a file back, checks the two leading columns and strips them, so
 * that its rows can be passed to detail_table() again.
 */
#include "run/keeper/DetailFile.h"

#include <filesystem>

#include "data/DetailFiles.h"
#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SaveData.h"
#include "foundation/IOException.h"
#include "run/record/RecordFile.h"
#include "run/settings/OutputFiles.h"

Matrix detail_table(int year, const DetailRow* point, const std::vector<DetailRow>& bootstrap) {
  // The width comes from the first row there is, so all rows must be of equal length; a longer one
  // would be written past the table's columns.
  const std::size_t width = point != nullptr    ? point->size()
                            : bootstrap.empty() ? 0
                                                : bootstrap.front().size();
  const int rows = (point != nullptr ? 1 : 0) + static_cast<int>(bootstrap.size());
  Matrix table(rows, 2 + static_cast<int>(width));
  int r = 0;
  // Each row as the record's digest of the file takes it (RecordFile.h).
  const auto put = [&](const DetailRow& groups, int replication) {
    const std::vector<double> row = detail_file_row(year, replication, groups);
    for (std::size_t c = 0; c < row.size(); ++c) table(r, static_cast<int>(c)) = row[c];
    ++r;
  };
  if (point != nullptr) put(*point, 0);
  // Bootstrap rows are numbered by position from 1, as 0 marks the point estimate; a resumed run's
  // rows must therefore stay in their order.
  for (std::size_t k = 0; k < bootstrap.size(); ++k) put(bootstrap[k], static_cast<int>(k) + 1);
  return table;
}

std::string write_detail_file(const RunSettings& settings, int year, const Matrix& table) {
  const std::string name = survey::detail_file_name(settings.gender, year);
  SaveData().SaveTxt(output_path(settings, name), table, table.rows(), table.cols());
  return name;
}

std::vector<DetailRow> detail_rows_on_file(const RunSettings& settings, int year, int kept,
                                           int groups) {
  std::vector<DetailRow> rows;
  if (kept == 0) return rows;
  const std::string path = output_path(settings, survey::detail_file_name(settings.gender, year));
  // With an error code, a path that cannot be examined counts as missing instead of throwing a
  // filesystem error.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    throw InputError(path + ": missing, but the run record counts " + std::to_string(kept) +
                     " bootstrap replications of " + std::to_string(year) + " (-detail 1)");
  }
  Matrix table;
  try {
    table = LoadData().LoadTxt(path);
  } catch (const InputError& e) {
    throw InputError(path + ": not a detail table (" + e.message() + ")");
  }
  // Two leading columns, then two values per group: 3 groups make 8 columns.
  if (table.cols() != 2 + 2 * groups) {
    throw InputError(path + ": " + std::to_string(table.cols()) + " columns, not the " +
                     std::to_string(2 + 2 * groups) + " of a detail table");
  }
  // Reading stops once `kept` replications are found, so rows after them are neither checked nor
  // returned.
  for (int r = 0; r < table.rows() && static_cast<int>(rows.size()) < kept; ++r) {
    if (table(r, 0) != year) {
      throw InputError(path + ": row " + std::to_string(r + 1) + " is not of " +
                       std::to_string(year));
    }
    if (table(r, 1) == 0 && r == 0) continue;  // the point estimate, run again
    // The number must be one more than the rows taken so far: after replications 1 and 2 only 3 is
    // accepted, so a gap, a repeat or a second point estimate is refused.
    if (table(r, 1) != static_cast<double>(rows.size() + 1)) {
      throw InputError(path + ": row " + std::to_string(r + 1) +
                       " does not hold the next replication");
    }
    rows.emplace_back(table.row(r) + 2, table.row(r) + table.cols());
  }
  if (static_cast<int>(rows.size()) < kept) {
    throw InputError(path + ": " + std::to_string(rows.size()) +
                     " bootstrap replications, fewer than the " + std::to_string(kept) +
                     " the run record counts");
  }
  return rows;
}
