#pragma once
// Small made-up extracts for the importer's tests, written as CSV (with a chosen separator,
// quoting and line end) or, through ReadStat's writer, as Stata, SPSS or SAS files with every
// variable stored as a double. An empty field is a missing value.
#include <readstat.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace import_test {

struct Extract {
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;  // in a stat file, ".a" is Stata's tagged missing
  std::vector<std::pair<std::string, double>> declared_missing;  // SPSS missing values
};

struct CsvStyle {
  char separator = ',';
  bool quote_all = false;
  const char* line_end = "\n";
};

inline std::string csv_text(const Extract& e, CsvStyle style = {}) {
  std::string text;
  const auto line = [&](const std::vector<std::string>& fields) {
    for (std::size_t k = 0; k < fields.size(); ++k) {
      if (k > 0) text += style.separator;
      text += style.quote_all ? "\"" + fields[k] + "\"" : fields[k];
    }
    text += style.line_end;
  };
  line(e.names);
  for (const auto& row : e.rows) line(row);
  return text;
}

inline void write_text(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

// Writes `e` in the stat format of the path's extension: .dta, .sav, .zsav or .sas7bdat. A .zsav
// is the SPSS format with its rows compressed by zlib (ReadStat's binary compression), which
// ReadStat reads through another path than the plain .sav.
inline void write_stat_file(const std::string& path, const Extract& e) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  readstat_writer_t* writer = readstat_writer_init();
  readstat_set_data_writer(writer, [](const void* data, size_t len, void* ctx) -> ssize_t {
    return static_cast<ssize_t>(std::fwrite(data, 1, len, static_cast<std::FILE*>(ctx)));
  });
  std::vector<readstat_variable_t*> variables;
  for (const std::string& name : e.names) {
    variables.push_back(readstat_add_variable(writer, name.c_str(), READSTAT_TYPE_DOUBLE, 0));
    for (const auto& [variable, code] : e.declared_missing) {
      if (variable == name) readstat_variable_add_missing_double_value(variables.back(), code);
    }
  }
  const long rows = static_cast<long>(e.rows.size());
  readstat_error_t status;
  if (path.ends_with(".dta")) {
    status = readstat_begin_writing_dta(writer, f, rows);
  } else if (path.ends_with(".sav")) {
    status = readstat_begin_writing_sav(writer, f, rows);
  } else if (path.ends_with(".zsav")) {
    status = readstat_writer_set_compression(writer, READSTAT_COMPRESS_BINARY);
    if (status == READSTAT_OK) status = readstat_begin_writing_sav(writer, f, rows);
  } else {
    status = readstat_begin_writing_sas7bdat(writer, f, rows);
  }
  for (const auto& row : e.rows) {
    if (status != READSTAT_OK) break;
    status = readstat_begin_row(writer);
    for (std::size_t k = 0; k < row.size() && status == READSTAT_OK; ++k) {
      if (row[k].empty()) {
        status = readstat_insert_missing_value(writer, variables[k]);
      } else if (row[k] == ".a") {
        status = readstat_insert_tagged_missing_value(writer, variables[k], 'a');
      } else {
        status = readstat_insert_double_value(writer, variables[k], std::stod(row[k]));
      }
    }
    if (status == READSTAT_OK) status = readstat_end_row(writer);
  }
  if (status == READSTAT_OK) status = readstat_end_writing(writer);
  readstat_writer_free(writer);
  std::fclose(f);
  if (status != READSTAT_OK) {
    throw std::runtime_error(path + ": " + readstat_error_message(status));
  }
}

}  // namespace import_test
