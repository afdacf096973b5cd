#pragma once
// The record's account of what a gap run compares (-gap 1), under "comparison": the kind, the
// gender of each side, and what each of the five levels holds. A run that compares a gender with
// its own base year writes no such entry, so its record stays as it was.
#include <nlohmann/json.hpp>

#include "run/settings/RunSettings.h"

nlohmann::ordered_json comparison_json(const RunSettings& settings);
