/*
 * Picks the reader for an extract from its file extension alone, ignoring case; the contents are
 * not looked at.
 */
#include "ExtractReader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace importer {

std::string lower_case_extension(const std::string& path) {
  // A name that is only a dot and a word, such as ".dta", has no extension here, so it is read as
  // CSV.
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

void read_extract(const std::string& path, const ExtractCallbacks& callbacks) {
  const std::string extension = lower_case_extension(path);
  if (extension == ".dta" || extension == ".sav" || extension == ".zsav" ||
      extension == ".sas7bdat") {
    read_stat_file(path, callbacks);
  } else {
    read_csv(path, callbacks);
  }
}

}  // namespace importer
