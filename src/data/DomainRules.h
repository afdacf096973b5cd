#pragma once
// What a survey table must hold before the estimator may use it, checked for every used column
// of every row when the table is first read.
//
// A value that the computation cannot use (not a number, an infinity, weeks beyond a year, a
// region code that would index outside the regressor row) is an error: the table is refused. A
// value that the computation can use but the model folds into something else (an education code
// outside 1..6 falls into the base category) is a warning: reported, not refused, since stored
// extracts may use such codes on purpose. After the row rules, the table as a whole must give a
// sample that the wage regression can be fitted on.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/SurveyTable.h"
#include "foundation/Matrix.h"

// Settings of a run that switch rules on; each default keeps the rules of a plain run.
struct RuleOptions {
  std::optional<int> weights_column;  // -weights C: column C must hold survey weights
  // The survey design's columns (-cluster, -strata, -repweights first:count), checked by the
  // run's pre-flight.
  std::optional<int> cluster_column;
  std::optional<int> strata_column;
  std::optional<std::pair<int, int>> replicate_columns;
};

// Bounds that size the work and memory of a year. Weeks x weekly hours / 100 is at most
// 52 x 168 / 100 = 87.36, so at most 87 hours logits; 50 regions keep the wage regression at
// 2 (50 + 35) = 170 regressors (the inversion's work area would allow 2 (M + 35) + 2 <= 1000).
inline constexpr double kMostWeeks = 52;
inline constexpr double kMostWeeklyHours = 168;
inline constexpr int kLargestRegionCode = 50;
inline constexpr double kMostChildren = 20;
inline constexpr double kMostExperience = 80;

enum class RuleKind { error, warning };

// One rule on the value of one column. A rule covers every row unless `covers` says otherwise.
struct RowRule {
  RuleKind kind;
  int column;
  const char* requirement;  // completes "column C is V: ...", e.g. "weeks must be from 0 to 52"
  bool (*holds)(double value);
  bool (*covers)(const double* row) = nullptr;
};

// The rules of a run, errors and warnings, in the order a row is tested. A rule that only some
// settings need is added here when its setting is on.
std::vector<RowRule> row_rules(const RuleOptions& options);

// What the check found in one table. Messages name the file and, for a row, the line it starts
// on (as a text editor counts lines), its row number from 1, the column and the value.
struct TableVerdict {
  std::string error;                  // one message, empty when the table can be used
  std::vector<std::string> warnings;  // one message per warning rule broken
  int category_count = 0;             // M: the largest region code among the selected rows
  int selected_rows = 0;
};

// What the sample checks need to know of a table, gathered in one pass over the rows that break
// no error rule: the selected rows (survey::is_selected), the largest hours value and region code,
// and which codes that the model turns into indicators occur among the selected rows. The
// estimator's table check and the importer's summary both judge a table by these facts.
class SampleFacts {
 public:
  void add(const double* row);

  int selected_rows() const { return selected_; }
  // M: the largest region code among the selected rows, 0 when no row is selected.
  int category_count() const;
  // The largest hours value of the rows, survey::kNoLargestValue when there is none.
  double largest_hours() const { return largest_hours_; }

  // The faults these facts imply, in the order the estimator reports them, each in words that
  // follow "<file>: ": an empty selected sample (then alone), no hours value of at least 1, a
  // largest region code outside the selected sample, fewer selected rows than the wage
  // regression's regressors, and codes whose indicator would be zero in every selected row.
  std::vector<std::string> faults() const;

 private:
  int selected_ = 0;
  double largest_hours_ = survey::kNoLargestValue;
  double largest_code_all_ = survey::kNoLargestValue;
  double largest_code_selected_ = survey::kNoLargestValue;
  std::array<bool, 7> group_seen_{};
  std::array<bool, 7> education_seen_{};
  std::array<bool, kLargestRegionCode + 1> region_seen_{};
};

// The wage regression's regressors for M regions: the X row and the control-function terms.
inline int wage_regressors(int category_count) { return 2 * (category_count + 35); }

// line_of(row) gives the line on which a row (numbered from 0) starts.
using RowLine = std::function<int(int row)>;

// Checks every row against the rules, then the sample the table gives: at least one selected
// row, an hours value of at least 1, its largest region code among the selected rows, at least as
// many selected rows as the wage regression has regressors, and every code that the model turns
// into an indicator present among the selected rows.
TableVerdict check_table(const Matrix& table, const std::vector<RowRule>& rules,
                         const std::string& file, const RowLine& line_of);

// The fault of a year table whose category count M differs from the base year's, or empty.
std::string category_count_fault(const std::string& year_file, int year_m,
                                 const std::string& base_file, int base_m);

// Rejects survey weights that are not finite and positive, and a weight column beyond the
// table's rows, raising InputError. A weight scales a row's part in every sum of the estimator, so
// a weight of 0 would drop the row from the means while it still counted in the logits' sample
// size, and a negative or undefined one has no meaning as a population weight. The message names
// the first faulty row by the line it starts on, with the column and the value, and counts the
// other faulty rows.
void check_survey_weights(const Matrix& table, const RowLine& line_of, const std::string& file,
                          int column);
