#pragma once
// The whole import: reads the extract once, row by row, maps every row, fills the tables of
// every survey year and gender, and writes them, with the import's metadata (import.json), only
// when the whole extract has been read without an error. The output folder is replaced as one
// set in one step (OutputFolder): a reader, or a kill at any moment, sees the old complete set or
// the new one, and a failure while writing leaves the old set as it was.
#include <ostream>
#include <string>

#include "Mapping.h"

namespace importer {

struct ImportOptions {
  // Write the tables even when the estimator's table check would refuse some or all of them
  // (--keep-refused-tables); by default such an import fails and the earlier set is kept.
  bool keep_refused_tables = false;
};

// Prints the per-table summary and the estimator command to `out`, warnings to `warnings`.
// Raises InputError (the extract or the mapping cannot be used, or the estimator would refuse a
// table and `options` does not keep them; nothing is written then) or IOException (the extract
// cannot be opened). Nothing is created or changed when it fails.
void run_import(const Mapping& mapping, const std::string& input, const std::string& out_dir,
                std::ostream& out, std::ostream& warnings, const ImportOptions& options = {});

}  // namespace importer
