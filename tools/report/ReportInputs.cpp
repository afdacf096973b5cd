/*
 * Reads the tables of yearly levels, one for the results and one per year for the bootstrap
 * replications, and checks their shape before anything is computed from them. Files are found by
 * name in a folder, sorted by year, loaded, and converted row by row with the same column and year
 * checks. A table that breaks a rule raises InputError naming its source, so a caller gets either
 * complete data or an exception.
 */
#include "ReportInputs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"

namespace {

constexpr int kColumns = 6;  // year, r1 .. r5

// A table without rows passes whatever its column count, and the callers then return an empty
// list.
void require_columns(const Matrix& table, const std::string& source) {
  if (table.rows() > 0 && table.cols() != kColumns) {
    throw InputError(source + ": expected " + std::to_string(kColumns) +
                     " columns (year, r1 to r5), found " + std::to_string(table.cols()));
  }
}

// The checks come before the cast because converting a NaN or a double too large for int is
// undefined. 1990.5 is refused, 1990.0 is accepted. `row` counts from 0, while the message counts
// from 1.
int whole_year(double value, int row, const std::string& source) {
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 1e6) {
    throw InputError(source + ": row " + std::to_string(row + 1) +
                     " does not start with a whole year");
  }
  return static_cast<int>(value);
}

// Column 0 holds the year, so level k sits in column k + 1.
Levels row_levels(const Matrix& table, int row) {
  Levels levels;
  for (int k = 0; k < 5; ++k) levels[k] = table(row, k + 1);
  return levels;
}

}  // namespace

std::vector<YearLevels> levels_from_table(const Matrix& table, const std::string& source) {
  require_columns(table, source);
  std::vector<YearLevels> rows;
  for (int i = 0; i < table.rows(); ++i) {
    rows.push_back({whole_year(table(i, 0), i, source), row_levels(table, i)});
  }
  // Sorting puts equal years next to each other, which is why the loop below can find a duplicate
  // by comparing neighbours.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const YearLevels& a, const YearLevels& b) { return a.year < b.year; });
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (rows[i].year == rows[i - 1].year) {
      throw InputError(source + ": year " + std::to_string(rows[i].year) + " appears twice");
    }
  }
  return rows;
}

std::vector<YearLevels> read_results_table(const std::string& file_name) {
  LoadData loader;
  return levels_from_table(loader.LoadTxt(file_name), file_name);
}

// Here the same year on each row is the rule, unlike in levels_from_table: a row is one
// replication, and the rows keep their order in the table.
BootstrapYear bootstrap_from_table(const Matrix& table, int year, const std::string& source) {
  require_columns(table, source);
  BootstrapYear result{year, source, {}};
  for (int i = 0; i < table.rows(); ++i) {
    if (whole_year(table(i, 0), i, source) != year) {
      throw InputError(source + ": row " + std::to_string(i + 1) + " holds year " +
                       std::to_string(whole_year(table(i, 0), i, source)) +
                       ", the file name says " + std::to_string(year));
    }
    result.replications.push_back(row_levels(table, i));
  }
  return result;
}

std::vector<std::pair<int, std::string>> find_bootstrap_files(const std::string& dir, int gender) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(dir, error);
  if (error) throw IOException(dir);
  std::vector<std::pair<int, std::string>> files;
  for (const fs::directory_entry& entry : entries) {
    // With an error code the test gives false for an entry that cannot be examined, so that entry
    // is skipped.
    if (!entry.is_regular_file(error)) continue;
    const std::string name = entry.path().filename().string();
    if (const std::optional<int> year = survey::bootstrap_file_year(name, gender)) {
      files.emplace_back(*year, entry.path().string());
    }
  }
  if (files.empty()) {
    throw InputError(dir + ": no bootstrap files " + survey::bootstrap_file_prefix(gender) +
                     "<YEAR>.txt");
  }
  // A directory is listed in no particular order. Sorting the pairs orders them by year and then
  // by path, which read_bootstrap_files needs to notice two files of one year.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<BootstrapYear> read_bootstrap_files(
    const std::vector<std::pair<int, std::string>>& files) {
  std::vector<BootstrapYear> years;
  for (const auto& [year, path] : files) {
    // Only the previous file is compared, so the list must come with equal years side by side.
    if (!years.empty() && years.back().year == year) {
      throw InputError(path + ": year " + std::to_string(year) + " has a second bootstrap file " +
                       years.back().file);
    }
    LoadData loader;
    years.push_back(bootstrap_from_table(loader.LoadTxt(path), year, path));
  }
  return years;
}

std::vector<BootstrapYear> read_bootstrap_dir(const std::string& dir, int gender) {
  return read_bootstrap_files(find_bootstrap_files(dir, gender));
}
