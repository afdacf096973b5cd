#pragma once
// Checks that a survey table can be used by the estimator, made once when the table is loaded so
// that a bad extract ends the run with a message naming the file, before any estimate is formed.
// Each check raises InputError("<file>: <what is wrong>").
#include <string>

#include "foundation/Matrix.h"

// The category count M a table gives: the largest column-15 code among its selected rows
// (weeks > 0 and weekly hours > 0), truncated to an int.
int selected_category_count(const Matrix& table);

// Rejects a table with fewer than 20 columns, without a selected row, with hours of -1 or less
// in any row (a negative hours category; extracts often carry negative missing-value codes),
// whose largest hours value is below 1 (no hours threshold), whose largest column-15 code
// occurs only outside the selected rows, or whose largest column-15 code is too large for the
// widths of the sample rows (M + 40 must be an int).
void check_survey_table(const Matrix& table, const std::string& file_name);

// Rejects a year table whose category count differs from the base year's.
void check_same_categories(const Matrix& year_table, const std::string& year_file,
                           const Matrix& base_table, const std::string& base_file);
