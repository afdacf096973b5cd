#pragma once
// The whole import: reads the extract once, row by row, maps every row, fills the tables of
// every survey year and gender, and writes them into the output folder only when the whole
// extract has been read without an error. Each table is replaced crash-safely (a new temporary
// file renamed over the old one), so a reader sees the old table or the new one, never half.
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
