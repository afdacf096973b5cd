/*
 * Locates the coefficient file that belongs to each year's bootstrap file, and reads such a file
 * into rows after checking its width and year. The results of the search keep the order of the
 * bootstrap files.
 */
#include "report/inputs/CoefficientInputs.h"

#include <filesystem>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "data/SurveyTable.h"

std::vector<std::vector<double>> read_coefficient_file(const std::string& path, int year,
                                                       std::size_t regressors, std::size_t limit) {
  LoadData reader;
  const Matrix table = reader.LoadTxt(path);
  const std::size_t columns = 1 + 2 * regressors;
  // An empty table skips the width check and gives no rows. With 10 regressors a row needs 1 + 2 *
  // 10 = 21 columns.
  if (table.rows() > 0 && static_cast<std::size_t>(table.cols()) != columns) {
    throw InputError(path + ": expected " + std::to_string(columns) +
                     " columns (the year and both sides' " + std::to_string(regressors) +
                     " wage coefficients), found " + std::to_string(table.cols()));
  }
  std::vector<std::vector<double>> rows;
  // Rows past the limit are neither returned nor checked for their year.
  for (int i = 0; i < table.rows() && rows.size() < limit; ++i) {
    if (table(i, 0) != year) {
      throw InputError(path + ": row " + std::to_string(i + 1) + " is not of year " +
                       std::to_string(year));
    }
    rows.emplace_back(table.row(i), table.row(i) + table.cols());
  }
  return rows;
}

std::vector<std::pair<int, std::string>> find_coefficient_files(
    const std::vector<RunRecord>& records,
    const std::vector<std::pair<int, std::string>>& bootstrap_files, std::optional<int> gender) {
  std::vector<std::pair<int, std::string>> files;
  for (const auto& [year, bootstrap] : bootstrap_files) {
    std::string path;
    for (const RunRecord& record : records) {
      const auto found = record.coefficient_files.find(year);
      if (found != record.coefficient_files.end()) {
        // The first record that lists the year decides. If its path is not a file, the year is
        // left out; the search beside the bootstrap file is for years without a listed path.
        path = found->second;
        break;
      }
    }
    if (path.empty() && gender) {
      path = (std::filesystem::path(bootstrap).parent_path() /
              survey::coefficient_file_name(*gender, year))
                 .string();
    }
    // With the error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (!path.empty() && std::filesystem::is_regular_file(path, error)) {
      files.emplace_back(year, path);
    }
  }
  return files;
}
