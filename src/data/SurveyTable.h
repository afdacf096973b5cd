#pragma once
// What the estimator knows about a raw survey table, in one place: the columns it reads, the rule
// that selects the rows of the wage sample, the conversion of a largest code to a count, and the
// names of the files it reads and writes. The driver, the table checks, the samples, the
// estimation steps and the tools all take these from here.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Matrix.h"

namespace survey {

// The layout of a raw survey table: its columns, numbered from 0, by what they hold. The
// estimator reads columns 3, 6, 9, 10, 12 and 14 to 19; the others are kept for the reader of the
// table (the importer and the generator write them, the estimator passes over them).
inline constexpr int kYear = 0;
inline constexpr int kGender = 1;  // 1 men, 2 women
inline constexpr int kPerson = 2;  // the row's number within its table, 1, 2, ...
inline constexpr int kGroup = 3;   // code; 3..6 give indicators and interactions with kChildren
inline constexpr int kAge = 4;
inline constexpr int kSchooling = 5;     // years of schooling
inline constexpr int kChildren = 6;      // regressor of the Z row
inline constexpr int kWeeks = 9;         // hours = weeks * weekly hours / 100
inline constexpr int kWeeklyHours = 10;  // selection: weeks > 0 and weekly hours > 0
inline constexpr int kEarnings = 11;     // annual earnings
inline constexpr int kWage = 12;         // hourly wage, taken when the wage switch is positive
inline constexpr int kEducation = 14;    // code; 2..6 give the centred dummies
inline constexpr int kRegion = 15;  // category code 1..M; 2..M give indicators; its maximum is M
inline constexpr int kWageReported = 16;  // the wage switch: the row works and reports a wage
inline constexpr int kMarried = 17;       // regressor
inline constexpr int kNonWhite = 18;      // regressor
inline constexpr int kExperience = 19;    // x of the polynomial terms
inline constexpr int kMinimumColumns = 20;
// Where an imported table keeps the survey weight (the estimator reads it through -weights 20).
inline constexpr int kSurveyWeight = kMinimumColumns;

// Survey years the system works with: four digits.
inline constexpr int kFirstYear = 1000;
inline constexpr int kLastYear = 9999;

// Start of every "largest value" search: it lies below every code and every hours value, so a
// search over nothing (or over values that are not numbers) ends with it.
inline constexpr double kNoLargestValue = -1e12;

// The selection rule of the wage sample: column 9 > 0 and column 10 > 0. A value that is not a
// number fails the comparison, so its row is not selected.
inline bool is_selected(const double* row) { return row[kWeeks] > 0 && row[kWeeklyHours] > 0; }

// One entry per table row: is_selected of that row.
std::vector<bool> selection_mask(const Matrix& table);

// Hours of a row: column 9 x column 10 / 100.
inline double hours(const double* row) { return (row[kWeeks] * row[kWeeklyHours]) / 100; }

// A largest value (a code, or hours) truncated toward zero to an int. Values outside the range of
// int are held at its ends instead of converted: kNoLargestValue, anything below the smallest int
// and a value that is not a number give the smallest int (so that in a maximum over the group the
// other processes' values win), anything from 2^31 up gives the largest int.
int largest_code_to_int(double largest);

// The input table of a survey year and gender: "data_<year>_males_2020_MR_1.txt" for gender 1,
// "data_<year>_females_2020_MR_1.txt" otherwise. A bare name; the caller joins it to its folder.
std::string input_table_name(int year, int gender);

// The results table of a run without bootstrap: "results_noboot_<gender>_.txt".
std::string results_table_name(int gender);

// The run record of a run: "run_<gender>.json", beside the results table and bootstrap files.
std::string run_record_name(int gender);

// "intermediate_file_bootstrap" for gender 2, "intermediate_file_bootstrap_males" otherwise.
std::string bootstrap_file_prefix(int gender);

// The bootstrap file of a year: bootstrap_file_prefix(gender) + year + ".txt".
std::string bootstrap_file_name(int gender, int year);

// The file of a year's bootstrap replications' wage coefficients, beside its bootstrap file:
// "wage_coefficients_bootstrap<year>.txt" for gender 2,
// "wage_coefficients_bootstrap_males<year>.txt" otherwise. One row per replication, in the
// bootstrap file's order: the year, then the year side's second-step coefficients, then the base
// side's.
std::string coefficient_file_name(int gender, int year);

// The year in a bootstrap file name of the gender (prefix, 1 to 6 decimal digits, ".txt"), or
// nothing when the name is not one.
std::optional<int> bootstrap_file_year(std::string_view file_name, int gender);

// The year in a file name "<prefix><year><suffix>" whose year has from `min_digits` to
// `max_digits` decimal digits; nothing for any other name.
std::optional<int> year_in_file_name(std::string_view file_name, std::string_view prefix,
                                     std::string_view suffix, std::size_t min_digits,
                                     std::size_t max_digits);

}  // namespace survey
