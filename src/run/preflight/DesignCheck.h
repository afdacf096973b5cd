#pragma once
// The pre-flight's check that a table's survey design (-cluster, -strata) can measure a variance:
// a bootstrap by cluster needs two clusters in a stratum at least, since the spread between the
// clusters' draws within a stratum is all the variance it has.
#include <string>

#include "data/DomainRules.h"
#include "foundation/Matrix.h"

// Raises InputError naming the file when the table holds a single cluster, or when every one of
// its strata holds a single cluster (with the codes). Returns a warning, or an empty text, when
// some strata hold a single cluster: how many, which (the first few codes) and how they are
// treated (collapsed with a neighbour, data/DesignStrata.h).
std::string check_design_variance(const Matrix& table, const std::string& file,
                                  const RuleOptions& options);

// Raises InputError naming the file, the column and the replicate when a replicate weight is 0 in
// every selected row (weeks and weekly hours above 0): its replication would weigh no working
// row, and every estimate of it would be nan.
void check_replicate_totals(const Matrix& table, const std::string& file,
                            const RuleOptions& options);
