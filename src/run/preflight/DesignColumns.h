#pragma once
// The pre-flight's check of the survey design's columns: cluster and stratum codes that are whole
// numbers, replicate weights that are finite and not negative, and columns within the table.
#include <string>

#include "data/DomainRules.h"
#include "foundation/Matrix.h"

// Raises InputError naming the file, the line of the first faulty row, the column, the value
// and the rule (and how many more rows break it), as the survey weights' check does.
void check_design_columns(const Matrix& table, const RowLine& line_of, const std::string& file,
                          const RuleOptions& options);
