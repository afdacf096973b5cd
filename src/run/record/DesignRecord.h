#pragma once
// The survey design of a run in its record: the cluster and stratum columns, or the replicate
// weights' columns and their variance formula, and the weighting line that says which bootstrap
// the replications are. Nothing is added for a run without design options, so its record is that
// of a plain bootstrap run.
#include <nlohmann/json.hpp>

#include "run/settings/RunSettings.h"

// Adds the design's fields to the record's "settings" object and rewrites "bootstrap_weights"
// of its "weighting" object.
void record_design(const RunSettings& settings, nlohmann::ordered_json& settings_json,
                   nlohmann::ordered_json& weighting_json);
