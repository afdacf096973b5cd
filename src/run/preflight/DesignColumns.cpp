/*
 * Tests the survey-design columns that the options name before their values are used. For an
 * option that is given, the column range is compared with the table's width first and the values
 * are read afterwards, so a range outside the table never reaches a cell access. A fault leaves by
 * an InputError, so a table with faults under several options reports the first in the order
 * cluster, strata, replicate weights.
 */
#include "run/preflight/DesignColumns.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "data/InputError.h"

namespace {

// Fifteen significant digits give a decimal value back as it was typed: 0.1 prints as 0.1, without
// the tail of its binary form.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

void within_table(const Matrix& t, const std::string& file, const std::string& option, int first,
                  int last) {
  if (first >= 0 && last < t.cols()) return;
  const std::string names =
      first == last ? "column " + std::to_string(first)
                    : "columns " + std::to_string(first) + " to " + std::to_string(last);
  throw InputError(file + ": " + option + " names " + names + ", but the rows have " +
                   std::to_string(t.cols()) + " columns (0 to " + std::to_string(t.cols() - 1) +
                   ")");
}

// The first row of columns first..last (row by row) whose value breaks `ok`, and how many more
// rows break it.
void each_value(const Matrix& t, const RowLine& line_of, const std::string& file, int first,
                int last, const std::function<bool(double)>& ok,
                const std::function<std::string(int column)>& what, const std::string& rule) {
  int first_row = -1;
  int first_column = -1;
  int more = 0;
  for (int i = 0; i < t.rows(); ++i) {
    for (int c = first; c <= last; ++c) {
      // A row counts once, at its leftmost faulty column, because the break below leaves it there.
      // With rows 4 and 9 faulty, row 4 in two columns, the message names row 4's first fault and
      // `more` is 1.
      if (ok(t(i, c))) continue;
      if (first_row < 0) {
        first_row = i;
        first_column = c;
      } else if (i != first_row) {
        ++more;
      }
      break;
    }
  }
  if (first_row < 0) return;
  std::string message = file + ": line " + std::to_string(line_of(first_row)) + ": column " +
                        std::to_string(first_column) + " (" + what(first_column) + ") is " +
                        number(t(first_row, first_column)) + "; " + rule;
  if (more > 0) {
    message += " (" + std::to_string(more) + (more == 1 ? " more row breaks" : " more rows break") +
               " this rule)";
  }
  throw InputError(message);
}

// The finite test is needed because floor of infinity equals infinity, which would otherwise pass
// as whole.
bool whole(double v) { return std::isfinite(v) && std::floor(v) == v; }

void check_code_column(const Matrix& t, const RowLine& line_of, const std::string& file,
                       const std::string& option_word, const std::string& kind, int column) {
  const std::string option = option_word + " " + std::to_string(column);
  within_table(t, file, option, column, column);
  each_value(
      t, line_of, file, column, column, whole, [&](int) { return kind + " code, " + option; },
      "a " + kind + " code must be a whole number");
}

}  // namespace

void check_design_columns(const Matrix& t, const RowLine& line_of, const std::string& file,
                          const RuleOptions& options) {
  if (options.cluster_column) {
    check_code_column(t, line_of, file, "-cluster", "cluster", *options.cluster_column);
  }
  if (options.strata_column) {
    check_code_column(t, line_of, file, "-strata", "stratum", *options.strata_column);
  }
  if (options.replicate_columns) {
    const auto [first, count] = *options.replicate_columns;
    // The option gives a count, not a last column: 12:80 spans columns 12 to 91, and column 14 is
    // reported as replicate weight 3.
    const int last = first + count - 1;
    const std::string option = "-repweights " + std::to_string(first) + ":" + std::to_string(count);
    within_table(t, file, option, first, last);
    // A single 0 passes here; a column that is 0 in all selected rows is the concern of
    // check_replicate_totals, which check_file calls afterwards.
    each_value(
        t, line_of, file, first, last, [](double v) { return std::isfinite(v) && v >= 0; },
        [&](int c) { return "replicate weight " + std::to_string(c - first + 1) + ", " + option; },
        "a replicate weight must be finite and not negative");
  }
}
