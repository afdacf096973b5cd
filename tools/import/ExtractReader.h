#pragma once
// Reads a survey extract row by row without holding it in memory: a CSV file through libcsv, or
// a Stata (.dta), SPSS (.sav, .zsav) or SAS (.sas7bdat) file through ReadStat, chosen by the
// file's extension (any other extension is read as CSV).
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "RowMapper.h"

namespace importer {

struct ExtractCallbacks {
  // Given the extract's variable names in file order, returns the columns whose values `row`
  // needs, in increasing order.
  std::function<std::vector<int>(const std::vector<std::string>&)> header;
  // One row: the values of the columns `header` asked for, in that order.
  std::function<void(std::span<const SourceValue>, Place)> row;
};

// Raises IOException(path) when the file cannot be opened, InputError naming the file and the
// line when it cannot be read (a malformed CSV line, a row with the wrong number of fields, a
// damaged stat file); whatever the callbacks raise passes through.
void read_extract(const std::string& path, const ExtractCallbacks& callbacks);

void read_csv(const std::string& path, const ExtractCallbacks& callbacks);

// Reads a .dta, .sav, .zsav or .sas7bdat file, by its extension.
void read_stat_file(const std::string& path, const ExtractCallbacks& callbacks);

// The extension of the path's file name in lower case, with its dot (".dta"), or "".
std::string lower_case_extension(const std::string& path);

}  // namespace importer
