#pragma once
// Simulated survey cross-sections in the layout of the estimator's input tables: one row per
// person aged 16 to 64, 20 columns, for one gender and one survey year. The population changes
// smoothly with the year (participation, hours, education, wage level and wage dispersion), so
// that the decomposition of mean earnings against a base year has a known direction.
#include <cstdint>

#include "data/SurveyTable.h"
#include "foundation/Matrix.h"

namespace generate {

// A generated row is in the layout of survey:: (data/SurveyTable.h), kMinimumColumns values;
// columns 7, 8 and 13 hold 0. Household groups and education levels run 1..6, children 0..3,
// regions 1..kRegionCount and potential experience 0..45 years.
inline constexpr int kRegionCount = 5;
inline constexpr int kMaxWeeklyHours = 60;  // usual weekly hours are top-coded here

// The table of `rows` persons of `gender` (1 men, 2 women) in survey year `year`. The draws come
// from a std::mt19937_64 seeded with (seed, gender, year) only, so a year's table is the same
// whatever range of years it is generated with. Every table has at least one worker, and the
// largest region code kRegionCount occurs among its workers (rows with weeks and hours > 0).
// Requires rows >= 1 and gender 1 or 2.
Matrix generate_year(std::uint64_t seed, int gender, int year, int rows);

// Rows generated in clusters (households, or the primary sampling units of a survey), for
// checking variance estimates that respect a clustered design. Persons 1..size form cluster 1,
// the next `size` cluster 2, and so on; every cluster has a random effect e ~ N(0, effect_sd^2)
// that adds to the person's log wage and to the latent index of working, so the persons of a
// cluster are alike. Clusters are dealt to `strata` strata in turn (cluster c in stratum
// 1 + (c - 1) mod strata), and the strata differ in their wage level by 0.1 per stratum around
// the mean. The cluster code goes into column kMinimumColumns, the stratum code into the next.
struct ClusterDesign {
  int size = 0;  // persons per cluster; 0: no clusters, the plain table
  double effect_sd = 0.3;
  int strata = 1;
};

// The table of generate_year with the rows in clusters (design.size > 0); with design.size 0 it
// is generate_year's table. The cluster effects are drawn from a stream of their own.
Matrix generate_year(std::uint64_t seed, int gender, int year, int rows,
                     const ClusterDesign& design);

}  // namespace generate
