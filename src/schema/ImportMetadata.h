#pragma once
// The importer's metadata of the tables (its import.json, which the estimator copies into the
// run record under "import") as far as the report reads it: which extract variable fills each
// column, which one is the survey weight, and whether earnings and wages were deflated to one
// base year's prices.
#include <map>
#include <optional>
#include <string>
#include <vector>

// The extract variable (or the role it is derived from) of one column of the tables.
struct ImportColumn {
  std::string role;          // "weekly_hours", ...
  std::string variable;      // "UHRSWORKLY"; empty for a derived column
  std::string derived_from;  // "earnings" for a wage derived from earnings; empty otherwise
};

struct ImportMetadata {
  bool present = false;  // the record has an "import" object
  int format_version = 0;
  std::string importer_version;
  bool weight_recorded = false;  // "weight" is present (null: the import mapped no weight)
  std::string weight_variable;   // empty when no weight is mapped
  std::optional<int> weight_column;
  bool prices_recorded = false;  // "prices" is present (null: not deflated)
  std::optional<int> price_base_year;
  std::map<int, ImportColumn> columns;    // by column number, from "roles"
  std::vector<std::string> table_sha256;  // of every table the import wrote
};
