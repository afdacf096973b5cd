#pragma once
// The survey design of a run in its record: the cluster and stratum columns, or the replicate
// weights' columns and their variance formula, and the weighting line that says which bootstrap
// the replications are. Nothing is added for a run without design options, so its record is that
// of a plain bootstrap run.
#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

// Fills the design's settings of the record and rewrites its bootstrap_weights text.
void record_design(const RunSettings& settings, RunRecord& record);
