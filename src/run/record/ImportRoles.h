#pragma once
// What a run learns from the import.json of its data folder, besides copying it into the record:
// whether its fields have the types the importer writes (a malformed copy would make every later
// reader of the record refuse the run), and whether the run's design options read the columns
// the import says hold the survey weight, the cluster, the stratum and the replicate weights.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "run/settings/RunSettings.h"

// The first field of `metadata` that is not what the importer writes ("prices.base_year is
// 1e+300, not a year from 1000 to 9999"), or an empty text.
std::string import_metadata_fault(const nlohmann::ordered_json& metadata);

// One warning per option of `settings` that disagrees with the import's roles, naming both: a
// -weights other than the import's weight column, a -cluster or -strata other than the import's,
// a -cluster without the -strata of an import that maps a stratum, and a -repweights C:N other
// than the import's replicate columns. `metadata` has passed import_metadata_fault.
std::vector<std::string> import_role_warnings(const nlohmann::ordered_json& metadata,
                                              const RunSettings& settings);
