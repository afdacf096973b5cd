#pragma once
// Column numbers of the tables the importer writes (numbered from 0). The columns the estimator
// reads come from survey::; the others follow the sample data's layout, and the survey weight
// goes into column 20 for the estimator's -weights option.
#include "data/SurveyTable.h"

namespace importer {

enum OutputColumn : int {
  kYearColumn = 0,
  kGenderColumn = 1,
  kPersonColumn = 2,  // the row's number within its table, 1, 2, ...
  kGroupColumn = survey::kCode3,
  kAgeColumn = 4,
  kSchoolingColumn = 5,
  kChildrenColumn = survey::kColumn6,
  kWeeksColumn = survey::kWeeks,
  kWeeklyHoursColumn = survey::kWeeklyHours,
  kEarningsColumn = 11,
  kHourlyWageColumn = survey::kWage,
  kEducationColumn = survey::kEducation,
  kRegionColumn = survey::kCategory,
  kWorksColumn = survey::kWageSwitch,
  kMarriedColumn = survey::kColumn17,
  kNonWhiteColumn = survey::kColumn18,
  kExperienceColumn = survey::kPolynomial,
  kWeightColumn = survey::kMinimumColumns,
};
inline constexpr int kUnweightedColumns = survey::kMinimumColumns;  // without the weight
inline constexpr int kTableColumns = kUnweightedColumns + 1;        // with it

}  // namespace importer
