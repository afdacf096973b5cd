/*
 * Turns result tables, in memory or on disk, into levels by year and replications by year. Rows
 * pass the result row rules before they are converted, and year_levels and bootstrap_year then
 * build the report's types from them. For a folder, files_by_year lists and sorts the matching
 * files, find_bootstrap_files insists on at least one, and read_bootstrap_files loads them in that
 * order. scale_levels is a separate step that changes the loaded values in place.
 */
#include "report/inputs/ReportInputs.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "data/InputError.h"
#include "data/ResultRows.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"

namespace {

// Column 0 of a row is the year, so level k comes from column k + 1.
Levels row_levels(const ResultRow& row) {
  Levels levels;
  for (int k = 0; k < 5; ++k) levels[k] = row[k + 1];
  return levels;
}

std::vector<YearLevels> year_levels(const std::vector<ResultRow>& rows) {
  std::vector<YearLevels> levels;
  // The cast would drop a fraction, so rows must have passed the whole-year rule before they get
  // here.
  for (const ResultRow& row : rows) levels.push_back({static_cast<int>(row[0]), row_levels(row)});
  std::stable_sort(levels.begin(), levels.end(),
                   [](const YearLevels& a, const YearLevels& b) { return a.year < b.year; });
  return levels;
}

BootstrapYear bootstrap_year(const std::vector<ResultRow>& rows, int year,
                             const std::string& source) {
  BootstrapYear result{year, source, {}};
  for (const ResultRow& row : rows) result.replications.push_back(row_levels(row));
  return result;
}

// The fault is looked for on the raw table, before result_rows converts it, so that the message
// can carry the source's name.
std::vector<ResultRow> checked_rows(const Matrix& table, const ResultRowsRules& rules,
                                    const std::string& source) {
  const std::string fault = result_rows_fault(table, rules);
  if (!fault.empty()) throw InputError(source + ": " + fault);
  return result_rows(table);
}

// A results table holds each year once.
constexpr ResultRowsRules kResultsTable{.year = std::nullopt, .distinct_years = true};

}  // namespace

std::vector<YearLevels> levels_from_table(const Matrix& table, const std::string& source) {
  return year_levels(checked_rows(table, kResultsTable, source));
}

std::vector<YearLevels> read_results_table(const std::string& file_name) {
  return year_levels(read_result_rows(file_name, kResultsTable));
}

BootstrapYear bootstrap_from_table(const Matrix& table, int year, const std::string& source) {
  return bootstrap_year(checked_rows(table, {.year = year}, source), year, source);
}

std::vector<std::pair<int, std::string>> files_by_year(
    const std::string& dir, const std::function<std::optional<int>(const std::string&)>& year_of) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(dir, error);
  // The error code form keeps the library from throwing its own exception on opening, so a missing
  // or unreadable folder surfaces as IOException with the folder's name.
  if (error) throw IOException(dir);
  std::vector<std::pair<int, std::string>> files;
  for (const fs::directory_entry& entry : entries) {
    // An entry whose type cannot be determined yields false and is passed over like a subfolder,
    // without ending the scan.
    if (!entry.is_regular_file(error)) continue;
    if (const std::optional<int> year = year_of(entry.path().filename().string())) {
      files.emplace_back(*year, entry.path().string());
    }
  }
  // Pairs compare by year and then by path, so the result does not depend on the directory's own
  // order, and two files of one year end up side by side, which read_bootstrap_files relies on.
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::pair<int, std::string>> find_bootstrap_files(const std::string& dir, int gender) {
  const std::vector<std::pair<int, std::string>> files = files_by_year(
      dir, [gender](const std::string& name) { return survey::bootstrap_file_year(name, gender); });
  if (files.empty()) {
    // A folder of the other gender's run is named as such, so that the gender is what gets mended.
    const int other = gender == 1 ? 2 : 1;
    // Counts the other gender's files only to word the error. With gender 1 and three files of
    // gender 2, the message says the folder holds 3 of women and suggests --gender 2.
    const std::size_t others = files_by_year(dir, [other](const std::string& name) {
                                 return survey::bootstrap_file_year(name, other);
                               }).size();
    const auto word = [](int g) { return std::string(g == 1 ? "men" : "women"); };
    std::error_code error;
    // With the error code a failed lookup counts as no import.json, so it cannot displace the
    // InputError about to be thrown. The finding is mentioned only when the other gender has no
    // files either.
    const bool import = std::filesystem::exists(std::filesystem::path(dir) / "import.json", error);
    throw InputError(dir + ": no bootstrap files " + survey::bootstrap_file_prefix(gender) +
                     "<YEAR>.txt (those of " + word(gender) + ")" +
                     (others == 0
                          ? std::string(import ? "; it holds an import (import.json and the "
                                                 "estimator's input tables), not the output of "
                                                 "a bootstrap run"
                                               : "")
                          : "; it holds " + std::to_string(others) + " of " + word(other) + " (" +
                                survey::bootstrap_file_prefix(other) + "<YEAR>.txt): a run of " +
                                word(other) + ", so give --gender " + std::to_string(other) +
                                " or the " + word(gender) + "'s folder"));
  }
  return files;
}

std::vector<BootstrapYear> read_bootstrap_files(
    const std::vector<std::pair<int, std::string>>& files) {
  std::vector<BootstrapYear> years;
  for (const auto& [year, path] : files) {
    // Comparing with the last year alone is enough only because the files arrive sorted by year;
    // an unsorted list could slip a duplicate through.
    if (!years.empty() && years.back().year == year) {
      throw InputError(path + ": year " + std::to_string(year) + " has a second bootstrap file " +
                       years.back().file);
    }
    years.push_back(bootstrap_year(read_result_rows(path, {.year = year}), year, path));
  }
  return years;
}

std::vector<BootstrapYear> read_bootstrap_dir(const std::string& dir, int gender) {
  return read_bootstrap_files(find_bootstrap_files(dir, gender));
}

void scale_levels(std::vector<YearLevels>& results, std::vector<BootstrapYear>& bootstrap,
                  double scale) {
  // A factor of exactly 1 leaves all values untouched. Any other multiplies in place, so a second
  // call would scale again: 412.5 with factor 100 becomes 41250, then 4125000. Results and
  // replications are scaled together so that they stay in the same unit.
  if (scale == 1.0) return;
  for (YearLevels& y : results) {
    for (double& v : y.levels) v *= scale;
  }
  for (BootstrapYear& y : bootstrap) {
    for (Levels& r : y.replications) {
      for (double& v : r) v *= scale;
    }
  }
}
