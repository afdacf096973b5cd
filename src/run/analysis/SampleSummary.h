#pragma once
// The observed counts and means of one side's table (SampleSummary in Replication.h), for the
// report's table of the samples and the fit. Reads the table only; nothing it computes enters an
// estimate.
#include <vector>

#include "foundation/Matrix.h"
#include "run/analysis/Replication.h"

// `weights` and `selected`: one entry per table row, as the year analysis gives them to the
// samples; K: the side's hours thresholds.
SampleSummary summarise_sample(const Matrix& table, const std::vector<double>& weights,
                               const std::vector<bool>& selected, int K);
