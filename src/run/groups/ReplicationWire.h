#pragma once
// How a replication's fits went, as bytes that travel with its result row from the group that
// ran it to world process 0, which keeps the run record.
#include <string>

#include "run/analysis/Replication.h"

// The two sides' samples and fits of `replication` (its row travels beside them).
std::string encode_sides(const Replication& replication);

// The replication of `row` whose sides `encode_sides` gave as `bytes`. Raises RuntimeException
// on bytes that are not such an encoding.
Replication decode_sides(const ResultRow& row, const std::string& bytes);
