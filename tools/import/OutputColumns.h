#pragma once
// Column numbers of the tables the importer writes (numbered from 0). The estimator reads
// columns 3, 6, 9, 10, 12 and 14 to 19; the others follow the sample data's layout, and the
// survey weight goes into column 20 for the estimator's -weights option.
namespace importer {

enum OutputColumn : int {
  kYearColumn = 0,
  kGenderColumn = 1,
  kPersonColumn = 2,  // the row's number within its table, 1, 2, ...
  kGroupColumn = 3,
  kAgeColumn = 4,
  kSchoolingColumn = 5,
  kChildrenColumn = 6,
  kWeeksColumn = 9,
  kWeeklyHoursColumn = 10,
  kEarningsColumn = 11,
  kHourlyWageColumn = 12,
  kEducationColumn = 14,
  kRegionColumn = 15,
  kWorksColumn = 16,
  kMarriedColumn = 17,
  kNonWhiteColumn = 18,
  kExperienceColumn = 19,
  kWeightColumn = 20,
};
inline constexpr int kTableColumns = 21;       // with the survey weight
inline constexpr int kUnweightedColumns = 20;  // without

// The largest region code the estimator accepts.
inline constexpr int kMaxRegionCode = 50;

}  // namespace importer
