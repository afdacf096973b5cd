#pragma once
// The per-year file of the detailed decomposition (-detail 1; layout in data/DetailFiles.h): one
// row per replication, the point estimate first as replication 0, then the bootstrap replications
// 1, 2, ... in order, each [year, replication, wage structure by group, composition by group].
#include <string>
#include <vector>

#include "foundation/Matrix.h"
#include "run/settings/RunSettings.h"

// A replication's groups: the wage-structure contributions, then the composition contributions.
using DetailRow = std::vector<double>;

// The year's table: the point estimate when `point` is not null, then the bootstrap replications.
Matrix detail_table(int year, const DetailRow* point, const std::vector<DetailRow>& bootstrap);

// Rewrites the year's detail file in the output folder, crash-safely; returns its name.
std::string write_detail_file(const RunSettings& settings, int year, const Matrix& table);

// For a resumed run: the bootstrap replications 1..kept of the year's detail file (the point
// estimate is run again). Raises InputError naming the file when it is missing, is not a detail
// table of the year with `groups` groups, or holds fewer than `kept` replications.
std::vector<DetailRow> detail_rows_on_file(const RunSettings& settings, int year, int kept,
                                           int groups);
