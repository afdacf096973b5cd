/*
 * Holds the row selection mask, the guarded conversion of a largest value to int, and the file
 * names, both built and parsed. Names are parsed with the same prefix function that builds them,
 * so a changed prefix stays consistent in both directions.
 */
#include "data/SurveyTable.h"

#include <limits>

namespace survey {

std::vector<bool> selection_mask(const Matrix& table) {
  std::vector<bool> mask(static_cast<std::size_t>(table.rows()));
  for (int i = 0; i < table.rows(); ++i) mask[i] = is_selected(table.row(i));
  return mask;
}

int largest_code_to_int(double largest) {
  constexpr double kLowest = static_cast<double>(std::numeric_limits<int>::min());
  // 2^31, the first value above the largest int; every double below it truncates into range.
  constexpr double kBeyond = -kLowest;
  // Written as a negated comparison so that a value that is not a number also returns here and
  // never reaches the cast, which would be undefined for it.
  if (!(largest > kLowest)) return std::numeric_limits<int>::min();
  if (largest >= kBeyond) return std::numeric_limits<int>::max();
  return static_cast<int>(largest);
}

// Codes other than 1 take the female name here, while the bootstrap names below give the male form
// to codes other than 2, so the two agree only for genders 1 and 2.
std::string input_table_name(int year, int gender) {
  return "data_" + std::to_string(year) +
         (gender == 1 ? "_males_2020_MR_1.txt" : "_females_2020_MR_1.txt");
}

std::string results_table_name(int gender) {
  return "results_noboot_" + std::to_string(gender) + "_" + ".txt";
}

std::string bootstrap_file_prefix(int gender) {
  return gender == 2 ? "intermediate_file_bootstrap" : "intermediate_file_bootstrap_males";
}

std::string run_record_name(int gender) { return "run_" + std::to_string(gender) + ".json"; }

std::string bootstrap_file_name(int gender, int year) {
  return bootstrap_file_prefix(gender) + std::to_string(year) + ".txt";
}

std::string coefficient_file_name(int gender, int year) {
  return std::string(gender == 2 ? "wage_coefficients_bootstrap"
                                 : "wage_coefficients_bootstrap_males") +
         std::to_string(year) + ".txt";
}

// The gender 2 prefix also begins the male names. For "intermediate_file_bootstrap_males2005.txt"
// it leaves "_males2005", ten characters, which the limit of six rejects.
std::optional<int> bootstrap_file_year(std::string_view file_name, int gender) {
  return year_in_file_name(file_name, bootstrap_file_prefix(gender), ".txt", 1, 6);
}

std::optional<int> year_in_file_name(std::string_view file_name, std::string_view prefix,
                                     std::string_view suffix, std::size_t min_digits,
                                     std::size_t max_digits) {
  // Leaves at least one character for the year and keeps prefix and suffix from overlapping, so
  // the length passed to substr cannot wrap below zero.
  if (file_name.size() <= prefix.size() + suffix.size()) return std::nullopt;
  if (!file_name.starts_with(prefix) || !file_name.ends_with(suffix)) return std::nullopt;
  const std::string_view digits =
      file_name.substr(prefix.size(), file_name.size() - prefix.size() - suffix.size());
  if (digits.size() < min_digits || digits.size() > max_digits) return std::nullopt;
  int year = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Builds 2005 as 2, 20, 200, 2005. There is no overflow test: max_digits must keep the result
    // within int, as the six digits of bootstrap_file_year do.
    year = year * 10 + (c - '0');
  }
  return year;
}

}  // namespace survey
