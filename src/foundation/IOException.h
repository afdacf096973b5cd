#pragma once
// A file that cannot be opened, read or written; holds the file name exactly as it was given.
// What failed is said by the type raised: MissingInput for a file to be read (the driver reports
// "File not found: " followed by the name), UnwritableOutput for a file or folder to be written
// ("Error: <name>: cannot be written"). A catch of IOException takes both.
#include <string>
#include <utility>

class IOException {
 public:
  explicit IOException(std::string file_name) : name(std::move(file_name)) {}
  const std::string& file_name() const { return name; }

  std::string name;
};

// A file to be read that cannot be opened or read.
class MissingInput : public IOException {
 public:
  using IOException::IOException;
};

// A file or folder to be written that cannot be made, written or put in place.
class UnwritableOutput : public IOException {
 public:
  using IOException::IOException;
};
