#pragma once
// The record's account of what a gap run compares (-gap 1), under "comparison": the kind, the
// gender of each side, and what each of the five levels holds. A run that compares a gender with
// its own base year writes no such entry, so its record stays as it was.
#include "run/settings/RunSettings.h"
#include "schema/RunRecord.h"

// Marks `record` as a gap run's and fills its comparison from `settings` (-gap 1).
void record_comparison(const RunSettings& settings, RunRecord& record);
