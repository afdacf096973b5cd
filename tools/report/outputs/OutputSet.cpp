/*
 * Holds the outputs in memory and replaces them in two passes, in the order they were added.
 */
#include "report/outputs/OutputSet.h"

#include <utility>

#include "foundation/AtomicFile.h"
#include "foundation/IOException.h"

void OutputSet::add(std::string path, std::string text) {
  outputs_.push_back({std::move(path), std::move(text)});
}

void OutputSet::rewrite(
    const std::function<std::string(const std::string& path, std::string text)>& change) {
  // The old text is moved into `change`, so what it returns must be the whole new text, not just
  // the altered part.
  for (Output& output : outputs_) output.text = change(output.path, std::move(output.text));
}

void OutputSet::replace_all() {
  std::vector<PendingReplacement> pending;
  pending.reserve(outputs_.size());
  for (const Output& output : outputs_) {
    try {
      pending.emplace_back(output.path, output.text);
    } catch (const IOException&) {
      throw WriteError{output.path};  // the pending ones remove their temporary files
    }
  }
  // pending[k] belongs to outputs_[k], as both were filled in the same order; a failed rename
  // finds its path that way.
  for (std::size_t k = 0; k < pending.size(); ++k) {
    try {
      pending[k].commit();
    } catch (const IOException&) {
      throw WriteError{outputs_[k].path};
    }
  }
}

std::vector<std::string> OutputSet::paths() const {
  std::vector<std::string> out;
  for (const Output& output : outputs_) out.push_back(output.path);
  return out;
}
