#pragma once
// Small raw tables for tests of the sample construction and the estimation steps.
//
// A raw row has survey::kMinimumColumns columns; RawRow names the columns the sample reads and
// raw_table fills every other column with a marker (1e6 + column number), so a sample that reads a
// wrong column shows it in its values.
#include <cmath>
#include <random>
#include <vector>

#include "data/SurveyTable.h"
#include "foundation/Matrix.h"

struct RawRow {         // the columns of survey:: that the sample reads, by the same names
  double group = 0;     // code; 3..6 give indicators
  double children = 0;  // Z-row regressor
  double weeks = 0;     // hours = weeks * weekly hours / 100
  double weekly_hours = 0;
  double wage = 0;       // hourly wage when wage_reported > 0
  double education = 0;  // code; 2..6 give the centred dummies
  double region = 1;     // category code 1..M
  double wage_reported = 0;
  double married = 0;
  double nonwhite = 0;
  double experience = 0;  // x of the polynomial terms
};

inline double raw_table_marker(int column) { return 1e6 + column; }

inline Matrix raw_table(const std::vector<RawRow>& rows, int cols = survey::kMinimumColumns) {
  Matrix t(static_cast<int>(rows.size()), cols);
  for (int i = 0; i < t.rows(); ++i) {
    for (int j = 0; j < cols; ++j) t(i, j) = raw_table_marker(j);
    const RawRow& r = rows[i];
    t(i, survey::kGroup) = r.group;
    t(i, survey::kChildren) = r.children;
    t(i, survey::kWeeks) = r.weeks;
    t(i, survey::kWeeklyHours) = r.weekly_hours;
    t(i, survey::kWage) = r.wage;
    t(i, survey::kEducation) = r.education;
    t(i, survey::kRegion) = r.region;
    t(i, survey::kWageReported) = r.wage_reported;
    t(i, survey::kMarried) = r.married;
    t(i, survey::kNonWhite) = r.nonwhite;
    t(i, survey::kExperience) = r.experience;
  }
  return t;
}

// A table of `count` rows with varied codes and non-round values (so that sums depend on their
// order), drawn from a fixed seed. Category codes run 1..max_category.
inline std::vector<RawRow> random_raw_rows(int count, unsigned seed, int max_category = 5) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::uniform_int_distribution<int> code3(1, 7), code14(1, 7), code15(1, max_category);
  std::vector<RawRow> rows(static_cast<std::size_t>(count));
  for (RawRow& r : rows) {
    r.group = code3(engine);
    r.children = std::floor(u(engine) * 40.0);
    r.weeks = std::floor(u(engine) * 60.0);
    r.weekly_hours = 10.0 + std::floor(u(engine) * 90.0);
    r.wage = 5.0 + 30.0 * u(engine);
    r.education = code14(engine);
    r.region = code15(engine);
    r.wage_reported = u(engine) < 0.8 ? 1.0 : 0.0;
    r.married = u(engine);
    r.nonwhite = 2.0 * u(engine) - 1.0;
    r.experience = 16.0 + 49.0 * u(engine);
  }
  return rows;
}

// A survey-like table for whole years' analyses: hours from 0 to 9.8 (ten thresholds), about two
// thirds working, region codes 1..3 with 3 the largest among the working rows. With
// identical_columns the regressors of columns 17 and 18 are the same in every row, so the wage
// regression's cross-products cannot be inverted.
inline Matrix working_hours_table(int rows, unsigned seed, bool identical_columns = false) {
  std::vector<RawRow> raw = random_raw_rows(rows, seed, 3);
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> weeks(0, 28);
  for (RawRow& r : raw) {
    const int w = weeks(engine);
    r.weeks = w < 9 ? 0 : w;
    r.weekly_hours = 35;
    r.wage_reported = r.weeks > 0 ? 1 : 0;
    if (identical_columns) r.nonwhite = r.married;
  }
  raw[0].weeks = 28;  // 28 x 35 / 100 = 9.8
  raw[0].region = 3;
  return raw_table(raw);
}
