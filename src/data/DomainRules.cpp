/*
 * Judges a survey table in two stages: row by row against a list of column rules, then as a whole
 * by the facts gathered from its rows. check_table drives both, tallying breaches per rule while
 * SampleFacts collects what the sample checks need. An error in a row takes precedence over a
 * fault of the sample, and broken warning rules are reported in both cases. Agreement of the
 * category count between years and the survey weights have checks of their own; the weight check
 * throws instead of returning a message.
 */
#include "data/DomainRules.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "data/InputError.h"
#include "data/SurveyTable.h"

namespace {

using survey::is_selected;

bool finite(double v) { return std::isfinite(v); }
// An infinity equals its own truncation, so the finiteness test is what keeps it from passing as a
// whole number.
bool whole(double v) { return std::isfinite(v) && v == std::trunc(v); }
// Both comparisons are false for a NaN, so the range rules built on this refuse it without a
// separate test.
bool between(double v, double low, double high) { return v >= low && v <= high; }

bool code_1_to_6(double v) { return whole(v) && between(v, 1, 6); }
bool zero_or_one(double v) { return v == 0 || v == 1; }
bool positive(double v) { return v > 0; }

bool weeks_in_year(double v) { return between(v, 0, kMostWeeks); }
bool hours_in_week(double v) { return between(v, 0, kMostWeeklyHours); }
bool region_code(double v) { return whole(v) && between(v, 1, kLargestRegionCode); }
bool children_count(double v) { return between(v, 0, kMostChildren); }
bool experience_years(double v) { return between(v, 0, kMostExperience); }
bool wage_value(double v) { return std::isfinite(v) && v >= 0; }

bool wage_is_read(const double* row) { return row[survey::kWageReported] > 0; }

// Fifteen significant digits with sign, point and a three-digit exponent take at most 22
// characters, so the buffer cannot truncate.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.15g", v);
  return buf;
}

// First row, value and number of rows of one rule's breaches.
struct Breach {
  int first_row = -1;
  double first_value = 0;
  std::int64_t rows = 0;
};

std::string where(const std::string& file, const RowLine& line_of, int row, int row_count) {
  return file + ": line " + std::to_string(line_of(row)) + " (row " + std::to_string(row + 1) +
         " of " + std::to_string(row_count) + ")";
}

}  // namespace

// Order matters among the errors: when a row breaks several, the message names the column of the
// earliest one in this list. A value can break an error rule and a warning rule together, as a NaN
// group code does, and is then tallied under both.
std::vector<RowRule> row_rules(const RuleOptions&) {
  using survey::kGroup, survey::kChildren, survey::kWeeks, survey::kWeeklyHours, survey::kWage,
      survey::kEducation, survey::kRegion, survey::kWageReported, survey::kMarried,
      survey::kNonWhite, survey::kExperience;
  const RuleKind E = RuleKind::error;
  const RuleKind W = RuleKind::warning;
  return {
      {E, kGroup, "must be a finite number", finite},
      {E, kChildren, "the number of children must be from 0 to 20", children_count},
      {E, kWeeks, "weeks worked must be from 0 to 52", weeks_in_year},
      {E, kWeeklyHours, "weekly hours must be from 0 to 168", hours_in_week},
      {E, kWage,
       "the hourly wage, read where column 16 is positive, must be finite and not negative",
       wage_value, wage_is_read},
      {E, kEducation, "must be a finite number", finite},
      {E, kRegion, "region codes must be whole numbers from 1 to 50", region_code},
      {E, kWageReported, "must be a finite number", finite},
      {E, kMarried, "must be a finite number", finite},
      {E, kNonWhite, "must be a finite number", finite},
      {E, kExperience, "experience must be from 0 to 80 years", experience_years},
      {W, kGroup, "codes other than the whole numbers 1 to 6 fall into the base category",
       code_1_to_6},
      {W, kEducation, "codes other than the whole numbers 1 to 6 fall into the base category",
       code_1_to_6},
      {W, kWageReported, "values other than 0 and 1 are read as positive or not", zero_or_one},
      {W, kMarried, "values other than 0 and 1 enter the regressions as they are", zero_or_one},
      {W, kNonWhite, "values other than 0 and 1 enter the regressions as they are", zero_or_one},
      {W, kWageReported,
       "not positive in a selected row (column 9 > 0 and column 10 > 0): the row's wage enters the "
       "wage regression as -1",
       positive, is_selected},
  };
}

TableVerdict check_table(const Matrix& t, const std::vector<RowRule>& rules,
                         const std::string& file, const RowLine& line_of) {
  TableVerdict verdict;
  if (t.cols() < survey::kMinimumColumns) {
    verdict.error = file + ": rows have " + std::to_string(t.cols()) + " columns; at least " +
                    std::to_string(survey::kMinimumColumns) + " are needed";
    return verdict;
  }
  // The row loop reads through a bare row pointer with no bounds check, so each rule's column must
  // be known to exist before it starts.
  for (const RowRule& rule : rules) {
    if (rule.column >= t.cols()) {
      verdict.error = file + ": rows have " + std::to_string(t.cols()) + " columns; column " +
                      std::to_string(rule.column) + " is needed";
      return verdict;
    }
  }

  // Runs parallel to rules: entry r holds the tally of rules[r].
  std::vector<Breach> breaches(rules.size());
  int first_error_row = -1;
  std::size_t first_error_rule = 0;
  std::int64_t error_rows = 0;
  SampleFacts facts;  // of the rows before the first error row

  // The loop goes on past the first error row because the messages give the total number of
  // offending rows.
  for (int i = 0; i < t.rows(); ++i) {
    const double* row = t.row(i);
    bool row_has_error = false;
    for (std::size_t r = 0; r < rules.size(); ++r) {
      const RowRule& rule = rules[r];
      if (rule.covers != nullptr && !rule.covers(row)) continue;
      const double value = row[rule.column];
      if (rule.holds(value)) continue;
      Breach& b = breaches[r];
      if (b.rows++ == 0) {
        b.first_row = i;
        b.first_value = value;
      }
      // Counts rows, not breaches: a row that breaks three error rules adds one to error_rows, and
      // its first broken rule is the one kept.
      if (rule.kind == RuleKind::error && !row_has_error) {
        row_has_error = true;
        if (error_rows++ == 0) {
          first_error_row = i;
          first_error_rule = r;
        }
      }
    }
    // Once an error row is met the verdict returns before the facts are used, so gathering them
    // further would be wasted work.
    if (row_has_error || first_error_row >= 0) continue;
    facts.add(row);
  }

  for (std::size_t r = 0; r < rules.size(); ++r) {
    const Breach& b = breaches[r];
    if (rules[r].kind != RuleKind::warning || b.rows == 0) continue;
    verdict.warnings.push_back(file + ": column " + std::to_string(rules[r].column) + " in " +
                               std::to_string(b.rows) + (b.rows == 1 ? " row" : " rows") +
                               " (first: line " + std::to_string(line_of(b.first_row)) + ", row " +
                               std::to_string(b.first_row + 1) + ", value " +
                               number(b.first_value) + "): " + rules[r].requirement);
  }

  if (first_error_row >= 0) {
    const RowRule& rule = rules[first_error_rule];
    // The row named in the message is not counted again: three error rows give "2 more rows break
    // a rule".
    const std::int64_t more = error_rows - 1;
    const std::string others = more == 0   ? "no other row breaks a rule"
                               : more == 1 ? "1 more row breaks a rule"
                                           : std::to_string(more) + " more rows break a rule";
    verdict.error = where(file, line_of, first_error_row, t.rows()) + ": column " +
                    std::to_string(rule.column) + " is " +
                    number(breaches[first_error_rule].first_value) + ": " + rule.requirement +
                    "; " + others;
    return verdict;
  }

  // Filled in even when a sample fault follows; after a row error both stay 0.
  verdict.selected_rows = facts.selected_rows();
  verdict.category_count = facts.category_count();
  const std::vector<std::string> faults = facts.faults();
  // The verdict carries a single message, so the order in which faults() lists its findings
  // decides which one is shown.
  if (!faults.empty()) verdict.error = file + ": " + faults.front();
  return verdict;
}

// Expects a row that breaks no error rule. Hours and the overall largest region code are taken
// from every row given, the remaining facts from selected rows only.
void SampleFacts::add(const double* row) {
  const double h = survey::hours(row);
  if (h > largest_hours_) largest_hours_ = h;
  const double region = row[survey::kRegion];
  if (region > largest_code_all_) largest_code_all_ = region;
  if (!is_selected(row)) return;
  ++selected_;
  if (region > largest_code_selected_) largest_code_selected_ = region;
  // Codes that are fractional, negative, NaN or beyond the array are skipped, not rounded: an
  // education code of 7 or 2.5 only breaks a warning rule, so it can arrive here and must not
  // index the seven entries.
  const auto mark = [](auto& seen, double code) {
    if (code == std::trunc(code) && code >= 0 && code < static_cast<double>(seen.size())) {
      seen[static_cast<std::size_t>(code)] = true;
    }
  };
  mark(group_seen_, row[survey::kGroup]);
  mark(education_seen_, row[survey::kEducation]);
  mark(region_seen_, region);
}

// The guard keeps the starting value of the largest code from being converted when no row was
// selected.
int SampleFacts::category_count() const {
  return selected_ == 0 ? 0 : survey::largest_code_to_int(largest_code_selected_);
}

std::vector<std::string> SampleFacts::faults() const {
  if (selected_ == 0) {
    return {"no row has column 9 > 0 and column 10 > 0, so the selected sample is empty"};
  }
  std::vector<std::string> faults;
  const int M = category_count();
  if (largest_hours_ < 1) {
    faults.push_back("the largest hours value is " + number(largest_hours_) +
                     "; at least 1 is needed for one hours threshold");
  }
  // Selected rows update both maxima, so a difference means the overall one is larger and comes
  // from an unselected row. Codes up to 12 in the table but only 11 in the sample are reported
  // here.
  if (largest_code_all_ != largest_code_selected_) {
    faults.push_back("the largest column-15 code " + number(largest_code_all_) +
                     " occurs only in rows outside the selected sample (largest there: " +
                     number(largest_code_selected_) + ")");
  }
  // With M = 10 this is 2 * (10 + 35) = 90, so 89 selected rows are a fault and 90 are enough.
  const int regressors = wage_regressors(M);
  if (selected_ < regressors) {
    faults.push_back(std::to_string(selected_) +
                     " selected rows (column 9 > 0 and column 10 > 0) are fewer than the " +
                     std::to_string(regressors) + " regressors of the wage regression");
  }
  // All absent codes are gathered into one fault, separated by commas, so a single message lists
  // them together.
  std::string missing;
  const auto note_missing = [&missing](int column, int code) {
    missing += (missing.empty() ? "" : ", ") + std::string("column ") + std::to_string(column) +
               " code " + std::to_string(code);
  };
  // Group codes 1 and 2 may be absent without a fault, as may code 1 of education and of region in
  // the loops below.
  for (int code = 3; code <= 6; ++code) {
    if (!group_seen_[code]) note_missing(survey::kGroup, code);
  }
  for (int code = 2; code <= 6; ++code) {
    if (!education_seen_[code]) note_missing(survey::kEducation, code);
  }
  // M indexes region_seen_, which ends at kLargestRegionCode; the region rule on the rows passed
  // to add is what keeps this in bounds.
  for (int code = 2; code <= M; ++code) {
    if (!region_seen_[code]) note_missing(survey::kRegion, code);
  }
  if (!missing.empty()) {
    faults.push_back(missing +
                     " never occurs among the selected rows (column 9 > 0 and column 10 > 0); "
                     "its indicator would be zero in every row and the wage regression singular");
  }
  return faults;
}

std::string category_count_fault(const std::string& year_file, int year_m,
                                 const std::string& base_file, int base_m) {
  if (year_m == base_m) return {};
  return year_file + ": category count (largest column-15 code) " + std::to_string(year_m) +
         " differs from " + std::to_string(base_m) + " in the base-year table " + base_file;
}

void check_survey_weights(const Matrix& t, const RowLine& line_of, const std::string& file,
                          int column) {
  const std::string option = "-weights " + std::to_string(column);
  // Must come before the loop, which reads this column in every row.
  if (column < 0 || column >= t.cols()) {
    throw InputError(file + ": " + option + " names column " + std::to_string(column) +
                     ", but the rows have " + std::to_string(t.cols()) + " columns (0 to " +
                     std::to_string(t.cols() - 1) + ")");
  }
  // Stays -1 while no faulty row has been found, which is also the test for returning without an
  // exception.
  int first = -1;
  int more = 0;
  for (int i = 0; i < t.rows(); ++i) {
    const double w = t(i, column);
    // The finiteness test is needed for positive infinity, which would pass the comparison with 0;
    // a NaN fails both.
    if (std::isfinite(w) && w > 0) continue;
    if (first < 0) {
      first = i;
    } else {
      ++more;
    }
  }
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
