/*
 * Rejects survey tables the estimator could not use, throwing at the first broken rule with a
 * message that names the file. check_survey_table tests the width before it reads a row, then
 * makes one pass over the hours, and then compares largest codes. selected_category_count gives
 * the count that check_same_categories compares between two tables. check_survey_weights stands
 * apart and finishes its scan before throwing, so that it can count the faulty rows.
 */
#include "data/TableChecks.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {
using survey::is_selected;
using survey::kCategory;
using survey::kMinimumColumns;
using survey::kNoLargestValue;

// Shows whole codes without decimals, 5 as "5", where std::to_string would give "5.000000".
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// Largest column-15 value over the rows that pass `keep`, as the samples form it (values that
// are not numbers never win), truncated toward zero.
template <class Keep>
double largest_code(const Matrix& t, Keep keep) {
  // If no row passes keep, this start value is what comes back, so callers can meet -1e12 instead
  // of a code.
  double best = kNoLargestValue;
  for (int i = 0; i < t.rows(); ++i) {
    const double* row = t.row(i);
    if (keep(row) && row[kCategory] > best) best = row[kCategory];
  }
  return std::trunc(best);
}

// The widths of a sample's rows, M + 40 and M + 35, must be ints.
constexpr double kLargestCategoryCount = std::numeric_limits<int>::max() - 40;
}  // namespace

// A table without a selected row gives the smallest int here, not 0.
int selected_category_count(const Matrix& table) {
  return survey::largest_code_to_int(largest_code(table, is_selected));
}

void check_survey_table(const Matrix& t, const std::string& file) {
  if (t.cols() < kMinimumColumns) {
    throw InputError(file + ": rows have " + std::to_string(t.cols()) + " columns; at least " +
                     std::to_string(kMinimumColumns) + " are needed");
  }
  bool any_selected = false;
  double largest_hours = kNoLargestValue;
  for (int i = 0; i < t.rows(); ++i) {
    const double* row = t.row(i);
    const double hours = survey::hours(row);
    // Covers unselected rows too. Truncation toward zero turns -0.5 into category 0, so -1 is the
    // first value that goes negative: 52 weeks at a code of -9 give -4.68 and are rejected. Hours
    // that are not a number fail this test and the next, so they pass through without effect.
    if (hours <= -1) {
      throw InputError(file + ": row " + std::to_string(i + 1) + " has hours " + number(hours) +
                       " (column 9 x column 10 / 100); hours of -1 or less give a negative hours "
                       "category (a missing-value code?)");
    }
    if (hours > largest_hours) largest_hours = hours;
    any_selected = any_selected || is_selected(row);
  }
  // Comes before the code comparison, which would otherwise report the -1e12 start value as the
  // largest selected code.
  if (!any_selected) {
    throw InputError(file +
                     ": no row has column 9 > 0 and column 10 > 0, so the selected "
                     "sample is empty");
  }
  if (largest_hours < 1) {
    throw InputError(file + ": the largest hours value is " + number(largest_hours) +
                     "; at least 1 is needed for one hours threshold");
  }
  const double all_rows = largest_code(t, [](const double*) { return true; });
  const double selected = largest_code(t, is_selected);
  // The selected rows are a subset, so the two differ only when a larger code lies outside them,
  // for example 7 there against 5 inside. Both are already truncated, so 5.4 against 5 passes.
  if (all_rows != selected) {
    throw InputError(file + ": the largest column-15 code " + number(all_rows) +
                     " occurs only in rows outside the selected sample (largest there: " +
                     number(selected) + ")");
  }
  // Compared as a double, because largest_code_to_int would hold an oversized code at the largest
  // int and hide its real value from the message.
  if (selected > kLargestCategoryCount) {
    throw InputError(file + ": the largest column-15 code " + number(selected) +
                     " is too large for a category count (at most " +
                     number(kLargestCategoryCount) + ")");
  }
}

// Two tables without selected rows would compare equal, so this relies on check_survey_table
// having accepted both.
void check_same_categories(const Matrix& year_table, const std::string& year_file,
                           const Matrix& base_table, const std::string& base_file) {
  const int year_m = selected_category_count(year_table);
  const int base_m = selected_category_count(base_table);
  if (year_m != base_m) {
    throw InputError(year_file + ": category count (largest column-15 code) " +
                     std::to_string(year_m) + " differs from " + std::to_string(base_m) +
                     " in the base-year table " + base_file);
  }
}

void check_survey_weights(const Matrix& t, const std::function<int(int row)>& line_of,
                          const std::string& file, int column) {
  const std::string option = "-weights " + std::to_string(column);
  if (column < 0 || column >= t.cols()) {
    throw InputError(file + ": " + option + " names column " + std::to_string(column) +
                     ", but the rows have " + std::to_string(t.cols()) + " columns (0 to " +
                     std::to_string(t.cols() - 1) + ")");
  }
  int first = -1;
  int more = 0;
  for (int i = 0; i < t.rows(); ++i) {
    const double w = t(i, column);
    // The finite test is needed beside the sign test because positive infinity is greater than 0.
    if (std::isfinite(w) && w > 0) continue;
    if (first < 0) {
      first = i;
    } else {
      ++more;
    }
  }
  // A table without rows also ends here and passes. line_of is called only past this point, once,
  // for the first faulty row.
  if (first < 0) return;
  std::string message = file + ": line " + std::to_string(line_of(first)) + ": column " +
                        std::to_string(column) + " (survey weight, " + option + ") is " +
                        number(t(first, column)) + "; a survey weight must be finite and positive";
  if (more > 0) {
    message += " (" + std::to_string(more) + (more == 1 ? " more row breaks" : " more rows break") +
               " this rule)";
  }
  throw InputError(message);
}
