/*
 * Joins file names to the output folder and creates that folder with its parents; an empty folder
 * setting means bare names and nothing to create.
 */
#include "run/settings/OutputFiles.h"

#include <filesystem>
#include <system_error>

#include "foundation/IOException.h"

std::string output_path(const RunSettings& settings, const std::string& name) {
  const std::string& folder = settings.output_directory;
  if (folder.empty()) return name;
  // Both "out" and "out/" give out/name, without a doubled slash.
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

void make_output_directory(const RunSettings& s) {
  if (s.output_directory.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(s.output_directory, error);
  if (error || !std::filesystem::is_directory(s.output_directory)) {
    throw UnwritableOutput(s.output_directory);
  }
}
