/*
 * Keeps each year's coefficient rows in memory and writes the year's file anew from them at every
 * addition. resume() fills the rows from an earlier run's files, so it has to come before the
 * first add(), which would otherwise replace a file with the new rows alone.
 */
#include "run/keeper/CoefficientFile.h"

#include <algorithm>
#include <filesystem>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "run/record/RecordFile.h"
#include "run/settings/OutputFiles.h"

CoefficientFiles::CoefficientFiles(const RunSettings& settings)
    : settings_(settings), rows_(static_cast<std::size_t>(year_count(settings))) {}

std::string CoefficientFiles::name(int year) const {
  return survey::coefficient_file_name(settings_.gender, year);
}

void CoefficientFiles::resume(const std::vector<int>& kept) {
  for (std::size_t k = 0; k < kept.size() && k < rows_.size(); ++k) {
    rows_[k].clear();
    // A year with nothing kept needs no file; its rows start empty.
    if (kept[k] == 0) continue;
    const int year = settings_.start_year + static_cast<int>(k);
    const std::string file = output_path(settings_, name(year));
    if (!std::filesystem::exists(file)) {
      throw InputError(file + ": missing, but the run record counts " + std::to_string(kept[k]) +
                       " replications of " + std::to_string(year));
    }
    LoadData reader;
    const Matrix table = reader.LoadTxt(file);  // InputError when not a whole table
    // More rows than counted are accepted, since the file is written before the record; the
    // surplus is dropped here and goes from the disk at the next add(). With 12 rows and a count
    // of 10, rows 0 to 9 are kept.
    if (table.rows() < kept[k]) {
      throw InputError(file + ": holds " + std::to_string(table.rows()) +
                       " replications, but the run record counts " + std::to_string(kept[k]) +
                       " (the file is older than the record)");
    }
    for (int i = 0; i < kept[k]; ++i) {
      if (table(i, 0) != year) {
        throw InputError(file + ": row " + std::to_string(i + 1) + " is not of " +
                         std::to_string(year));
      }
      rows_[k].emplace_back(table.row(i), table.row(i) + table.cols());
    }
  }
}

void CoefficientFiles::add(int year, const std::vector<Replication>& added) {
  const int k = year - settings_.start_year;
  // A year outside the run is ignored, without an error.
  if (k < 0 || k >= static_cast<int>(rows_.size())) return;
  std::vector<std::vector<double>>& rows = rows_[static_cast<std::size_t>(k)];
  for (const Replication& r : added) rows.push_back(coefficient_row(year, r));
  // The table is as wide as its longest row, so that every row fits when it is copied in.
  std::size_t cols = 0;
  for (const std::vector<double>& row : rows) cols = std::max(cols, row.size());
  Matrix table(static_cast<int>(rows.size()), static_cast<int>(cols));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    std::copy(rows[i].begin(), rows[i].end(), table.row(static_cast<int>(i)));
  }
  SaveData().SaveTxt(output_path(settings_, name(year)), table, table.rows(), table.cols());
}
