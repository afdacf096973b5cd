/*
 * Joins the output folder and a file name, adding a slash only where needed.
 */
#include "run/OutputFiles.h"

std::string output_path(const RunSettings& settings, const std::string& name) {
  const std::string& folder = settings.output_directory;
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}
