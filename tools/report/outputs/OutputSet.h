#pragma once
// A set of output files replaced together, with the system's crash-safe replacement in two steps
// (PendingReplacement): every text is first written in full to a temporary file beside its target
// and flushed to disk, and only when all of them are written are they renamed over their targets,
// one after the other. A failure while writing (a full disk, a target that is a folder) leaves
// every old output as it was and no temporary file behind. A rename within a folder fails only if
// the folder itself goes away, so in practice the set is replaced whole.
#include <functional>
#include <string>
#include <vector>

// An output file that could not be written.
struct WriteError {
  std::string path;
  std::string reason = {};  // why, when it is known ("a file, not a folder")
};

class OutputSet {
 public:
  void add(std::string path, std::string text);

  // Replaces the text of every output by `change(path, text)`.
  void rewrite(const std::function<std::string(const std::string& path, std::string text)>& change);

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
