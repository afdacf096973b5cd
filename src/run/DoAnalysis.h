#pragma once
// One survey year against the base year: the replications of the estimator.
#include <array>
#include <iosfwd>
#include <random>
#include <vector>

#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "run/CommandLine.h"

// [year, r1, r2, r3, r4, r5]:
//  r1  the year's fitted mean earnings (year's people, hours model and wage coefficients);
//  r2  as r1, counting a person only when the base year's hours model also gives them positive
//      hours (participation from the base year);
//  r3  hours categories from the base year's hours distribution;
//  r4  as r3 with the base year's wage coefficients;
//  r5  the base year's fitted mean earnings.
using ResultRow = std::array<double, 6>;

// Runs the replications of `year` (one without bootstrap, settings.iterations with it; each
// with weights -ln u, u uniform on [0, 1) from `engine`, when bootstrapping, else 1) and returns
// one row per replication. Process 0 prints a line per replication on `out` and, when
// bootstrapping, rewrites the year's bootstrap file in the working directory after every
// replication. Collective.
std::vector<ResultRow> do_analysis(const Matrix& year_table, const Matrix& base_table,
                                   const RunSettings& settings, int year, std::mt19937& engine,
                                   ProcessGroup group, std::ostream& out);
