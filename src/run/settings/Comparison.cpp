/*
 * Decides which table stands on the base side of each year, and lists, checks and words a run to
 * match. With gap set, the base side is the other gender's table of the same year; without it, the
 * same gender's table of base_year. base_input_path combines base_gender and base_table_year, so a
 * table's year and gender follow the same switch.
 */
#include "run/settings/Comparison.h"

#include <string_view>
#include <utility>

#include "data/SurveyTable.h"

int base_gender(const RunSettings& s) {
  if (!s.gap) return s.gender;
  return s.gender == 1 ? 2 : 1;
}

int base_table_year(const RunSettings& s, int year) { return s.gap ? year : s.base_year; }

std::string base_input_path(const RunSettings& s, int year) {
  return s.directory + survey::input_table_name(base_table_year(s, year), base_gender(s));
}

std::vector<RunTable> run_tables(const RunSettings& s) {
  std::vector<RunTable> tables;
  if (!s.gap) {
    for (const int year : run_years(s)) tables.push_back({year, s.gender, input_path(s, year)});
    return tables;
  }
  for (int year = s.start_year; year <= s.end_year; ++year) {
    tables.push_back({year, s.gender, input_path(s, year)});
    tables.push_back({year, base_gender(s), base_input_path(s, year)});
  }
  return tables;
}

const char* gender_name(int gender) { return gender == 1 ? "men" : "women"; }

std::string comparison_fault(const RunSettings& s) {
  if (!s.gap) return {};
  // base_year alone cannot show whether the option was typed, so the pairs kept from the command
  // line are searched.
  for (const auto& [option, value] : s.given) {
    if (option == "-baseyear") {
      return "-baseyear has no meaning with -gap 1: each year is compared with the other "
             "gender's table of the same year";
    }
  }
  if (s.start_year > s.end_year) {
    return "-gap 1 needs at least one year: -startyear " + std::to_string(s.start_year) +
           " is after -endyear " + std::to_string(s.end_year);
  }
  return {};
}

std::string sides_worded(const RunSettings& s, std::string text) {
  if (!s.gap) return text;
  const std::string own = gender_name(s.gender);
  const std::string other = gender_name(base_gender(s));
  const std::pair<std::string, std::string> phrases[] = {
      {"a sparse, nearly separated cell of the base year",
       "a sparse, nearly separated cell of " + other + "'s table"},
      {"more base-year rows", "more rows of " + other},
      {"the base year's", other + "'s"},
      {"the year's", own + "'s"},
      {"of this year", "of this year's gap"},
  };
  for (const auto& [from, to] : phrases) {
    // The search resumes behind the inserted text: "of this year" becomes "of this year's gap",
    // which contains the phrase again and would otherwise be replaced without end.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
  }
  return text;
}
