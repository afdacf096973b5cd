#pragma once
// The whole import: reads the extract once, row by row, maps every row, fills the tables of
// every survey year and gender, and writes them into the output folder only when the whole
// extract has been read without an error. The tables are replaced crash-safely and as a set: all
// are written to temporary files first, then each is renamed over its old table, so a reader sees
// old or new tables, never half of one, and a failure while writing leaves every old table.
#include <ostream>
#include <string>

#include "Mapping.h"

namespace importer {

// Prints the per-table summary and the estimator command to `out`, warnings to `warnings`.
// Raises InputError (the extract or the mapping cannot be used; nothing is written then) or
// IOException (the extract cannot be opened). A folder the call created is removed again
// when it fails.
void run_import(const Mapping& mapping, const std::string& input, const std::string& out_dir,
                std::ostream& out, std::ostream& warnings);

}  // namespace importer
