/*
 * Turns the importer's metadata into the report's wording and a scale factor, reading its
 * arguments and changing nothing. Metadata that cannot answer gives an empty string or a factor of
 * 1, not an error. import_units and import_level_scale test the same three conditions and must
 * change together, or levels would be printed a hundredfold away from their stated unit.
 */
#include "report/inputs/RecordedImport.h"

#include <algorithm>

std::string import_units(const ImportMetadata& import) {
  if (!import.present || !import.prices_recorded) return "";
  // The levels are hours (in hundreds a year) times the hourly wage; with earnings and wages in
  // one base year's prices that product is an amount of that year's money.
  if (import.price_base_year) {
    return "mean modelled annual earnings: " + std::to_string(*import.price_base_year) +
           " dollars a year";
  }
  return "mean modelled annual earnings: hundreds of hours a year times the hourly wage at "
         "current prices";
}

double import_level_scale(const ImportMetadata& import) {
  return import.present && import.prices_recorded && import.price_base_year ? 100.0 : 1.0;
}

std::string import_survey_weights(const ImportMetadata& import, std::optional<int> weights_column) {
  if (!import.present) return "";
  if (!weights_column) {
    if (import.weight_variable.empty()) return "";
    std::string where;
    if (import.weight_column) where = ", column " + std::to_string(*import.weight_column);
    return "none (the tables' weight " + import.weight_variable + where + ", was not used)";
  }
  // An unset weight_column never equals weights_column here, since the branch above has returned
  // for a run without weights.
  if (!import.weight_variable.empty() && import.weight_column == weights_column) {
    return import.weight_variable;
  }
  const auto it = import.columns.find(*weights_column);
  // The run weighted by a column the import did not map, so there is no name to give.
  if (it == import.columns.end()) return "";
  const ImportColumn& column = it->second;
  const std::string source =
      !column.variable.empty() ? column.variable : "derived from " + column.derived_from;
  return "column " + std::to_string(*weights_column) + " (" + source + ", the import's " +
         column.role + ")";
}

// The two input vectors run in parallel: a checksum and its path share an index. Only the first
// table that fails is reported.
std::string import_mismatch(const ImportMetadata& import,
                            const std::vector<std::string>& input_sha256,
                            const std::vector<std::string>& input_paths) {
  if (import.format_version > kImportFormatVersion) {
    return "its format_version " + std::to_string(import.format_version) +
           " is newer than this report reads (" + std::to_string(kImportFormatVersion) + ")";
  }
  if (import.table_sha256.empty()) return "";
  for (std::size_t i = 0; i < input_sha256.size(); ++i) {
    // An input recorded without a checksum cannot be compared, so it does not count as a mismatch.
    if (input_sha256[i].empty()) continue;
    if (std::find(import.table_sha256.begin(), import.table_sha256.end(), input_sha256[i]) ==
        import.table_sha256.end()) {
      return "the table " + input_paths[i] +
             " is not one the import wrote (its checksum is not "
             "among the import's tables)";
    }
  }
  return "";
}
