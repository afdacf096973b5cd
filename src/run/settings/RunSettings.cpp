/*
 * Derives the years and the input table paths of a run from its settings alone.
 */
#include "run/settings/RunSettings.h"

#include "data/SurveyTable.h"
#include "run/settings/Comparison.h"

int year_count(const RunSettings& s) {
  return s.end_year >= s.start_year ? s.end_year - s.start_year + 1 : 0;
}

std::string input_path(const RunSettings& s, int year) {
  return s.directory + survey::input_table_name(year, s.gender);
}

// The base year leads even when it lies inside the range: base 1976 with the range 1975 to 1977
// gives 1976, 1975, 1977.
std::vector<int> run_years(const RunSettings& s) {
  std::vector<int> years = {s.base_year};
  for (int year = s.start_year; year <= s.end_year; ++year) {
    if (year != s.base_year) years.push_back(year);
  }
  return years;
}

std::vector<std::string> table_paths(const RunSettings& s) {
  std::vector<std::string> paths;
  for (const RunTable& table : run_tables(s)) paths.push_back(table.path);
  return paths;
}
