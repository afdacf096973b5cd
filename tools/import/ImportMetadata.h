#pragma once
// import.json: what an import did, written beside its tables and replaced with them as one set,
// so that whoever reads the tables (the estimator's run record, the report) can say what they
// mean: the variable behind every column, the survey weight, the price index, the rows kept and
// dropped, the importer's version and the digests of the extract, the mapping and each table.
// docs/import.md describes every field.
#include <string>
#include <vector>

#include "Mapping.h"
#include "OutputTables.h"

namespace importer {

struct WrittenTable {
  const OutputTable* table = nullptr;
  std::string file;    // its name in the output folder
  std::string sha256;  // of its bytes
};

struct MetadataInput {
  const Mapping* mapping = nullptr;
  std::string extract;         // the extract's path as given
  std::string extract_sha256;  // of its bytes
  std::string mapping_sha256;
  int columns = 0;
  const DesignColumns* design = nullptr;  // the survey design's columns; none when null or empty
  std::vector<WrittenTable> tables;       // the tables written, by gender, then year
  std::vector<const OutputTable*> every_table;  // with those whose rows were all dropped
  const std::vector<std::string>* reasons{};    // drop reasons, by index
  std::vector<long> no_table;                   // rows without a usable year or gender, by reason
};

// The file's text: JSON, two-space indented, keys in a fixed order, ending in a newline.
std::string import_metadata(const MetadataInput& input);

}  // namespace importer
