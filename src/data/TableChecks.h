#pragma once
// Checks that a survey table can be used by the estimator, made once when the table is loaded so
// that a bad extract ends the run with a message naming the file, before any estimate is formed.
// Each check raises InputError("<file>: <what is wrong>").
#include <functional>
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

// Rejects survey weights that are not finite and positive, and a weight column beyond the
// table's rows. A weight scales a row's part in every sum of the estimator, so a weight of 0
// would drop the row from the means while it still counted in the logits' sample size, and a
// negative or undefined one has no meaning as a population weight. line_of(row) gives the line
// on which a row (numbered from 0) starts in the file; the message names the first faulty row by
// it, with the column and the value, and counts the other faulty rows.
void check_survey_weights(const Matrix& table, const std::function<int(int row)>& line_of,
                          const std::string& file_name, int column);
