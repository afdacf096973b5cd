#pragma once
// A set of output files replaced together. Every text is first written in full to a temporary
// file beside its target and flushed to disk; only when all of them are written are they renamed
// over their targets, one after the other. A failure while writing leaves every old output as it
// was (the temporary files are removed); renames within one folder do not fail short of a
// vanishing folder, so a set is in practice replaced whole.
#include <string>
#include <vector>

// An output file that could not be written.
struct WriteError {
  std::string path;
};

class OutputSet {
 public:
  void add(std::string path, std::string text);

  // Raises WriteError(path) naming the first output that could not be written or renamed.
  void replace_all();

  std::vector<std::string> paths() const;

 private:
  struct Output {
    std::string path;
    std::string text;
  };
  std::vector<Output> outputs_;
};
