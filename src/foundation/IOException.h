#pragma once
// Raised when a table file cannot be opened; holds the file name exactly as it was given.
// The driver reports it as "File not found: " followed by that name.
#include <string>
#include <utility>

class IOException {
 public:
  explicit IOException(std::string file_name) : name(std::move(file_name)) {}
  const std::string& file_name() const { return name; }

  std::string name;
};
