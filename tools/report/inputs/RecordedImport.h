#pragma once
// What the importer says its tables mean (its import.json, which the estimator copies into the run
// record under "import"): which extract variable fills each column, which one is the survey
// weight, and whether earnings and wages were deflated to one base year's prices. The report uses
// it to print units ("hundreds of 2012 dollars a year") and variable names ("ASECWT") where the
// record alone only knows the estimator's generic units and column numbers.
//
// The metadata describes the tables the import wrote, so it is used only when every table the run
// read (by its checksum in the record's inputs) is one of them; a run on tables edited or
// replaced after the import keeps the record's own texts, and the report says why.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "schema/ImportMetadata.h"

// The newest metadata format this report reads; a later one is not used (its fields may mean
// something else), and the report says so.
inline constexpr int kImportFormatVersion = 1;

// The units of the five levels as the report shows them under the metadata: "mean modelled
// annual earnings: 2012 dollars a year" when the import deflated to 2012 prices (the report shows
// the levels in dollars: import_level_scale), "...: hundreds of hours a year times the hourly
// wage at current prices" when it did not; "" when it does not say.
std::string import_units(const ImportMetadata& import);

// The factor from the levels as the estimator writes them to the units of import_units: 100 with
// prices (hours are in hundreds a year, so a level is hundreds of dollars), else 1.
double import_level_scale(const ImportMetadata& import);

// The survey weights as the metadata names them, for the weights column the run used (none:
// nullopt): "ASECWT" for the import's weight column; "column 4 (AGE, the import's age)" for
// another mapped column; "none (the tables' weight ASECWT, column 20, was not used)" when the
// import mapped a weight that the run left out; "" when the metadata has nothing to add.
std::string import_survey_weights(const ImportMetadata& import, std::optional<int> weights_column);

// Why the metadata does not describe the run's tables ("" when it does): a format this report
// does not read, or an input table (by checksum) that the import did not write.
std::string import_mismatch(const ImportMetadata& import,
                            const std::vector<std::string>& input_sha256,
                            const std::vector<std::string>& input_paths);
