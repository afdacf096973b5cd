#pragma once
// Small raw tables for tests of the sample construction and the estimation steps.
//
// A raw row has 20 columns; RawRow names the columns the sample reads and raw_table fills every
// other column with a marker (1e6 + column number), so a sample that reads a wrong column shows it
// in its values.
#include <cmath>
#include <random>
#include <vector>

#include "data/SurveyTable.h"
#include "foundation/Matrix.h"

struct RawRow {
  double c3 = 0;  // code; 3..6 give indicators
  double c6 = 0;  // Z-row regressor
  double c9 = 0;  // hours = c9 * c10 / 100
  double c10 = 0;
  double c12 = 0;  // hourly wage when c16 > 0
  double c14 = 0;  // code; 2..6 give the centred dummies
  double c15 = 1;  // category code 1..M
  double c16 = 0;  // wage switch
  double c17 = 0;
  double c18 = 0;
  double c19 = 0;  // x of the polynomial terms
};

inline double raw_table_marker(int column) { return 1e6 + column; }

inline Matrix raw_table(const std::vector<RawRow>& rows, int cols = survey::kMinimumColumns) {
  Matrix t(static_cast<int>(rows.size()), cols);
  for (int i = 0; i < t.rows(); ++i) {
    for (int j = 0; j < cols; ++j) t(i, j) = raw_table_marker(j);
    const RawRow& r = rows[i];
    t(i, survey::kCode3) = r.c3;
    t(i, survey::kColumn6) = r.c6;
    t(i, survey::kWeeks) = r.c9;
    t(i, survey::kWeeklyHours) = r.c10;
    t(i, survey::kWage) = r.c12;
    t(i, survey::kEducation) = r.c14;
    t(i, survey::kCategory) = r.c15;
    t(i, survey::kWageSwitch) = r.c16;
    t(i, survey::kColumn17) = r.c17;
    t(i, survey::kColumn18) = r.c18;
    t(i, survey::kPolynomial) = r.c19;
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
    r.c3 = code3(engine);
    r.c6 = std::floor(u(engine) * 40.0);
    r.c9 = std::floor(u(engine) * 60.0);
    r.c10 = 10.0 + std::floor(u(engine) * 90.0);
    r.c12 = 5.0 + 30.0 * u(engine);
    r.c14 = code14(engine);
    r.c15 = code15(engine);
    r.c16 = u(engine) < 0.8 ? 1.0 : 0.0;
    r.c17 = u(engine);
    r.c18 = 2.0 * u(engine) - 1.0;
    r.c19 = 16.0 + 49.0 * u(engine);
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
    r.c9 = w < 9 ? 0 : w;
    r.c10 = 35;
    r.c16 = r.c9 > 0 ? 1 : 0;
    if (identical_columns) r.c18 = r.c17;
  }
  raw[0].c9 = 28;  // 28 x 35 / 100 = 9.8
  raw[0].c15 = 3;
  return raw_table(raw);
}
