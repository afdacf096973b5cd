/*
 * Replaces several output files in two passes, after add() has collected them in memory.
 * replace_all() first writes all texts to temporary files and only then renames them, so a failure
 * while writing leaves every target untouched.
 */
#include "OutputSet.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace {

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the text to a new temporary file beside `path`; returns its name, or "" on failure,
// which includes a target that a file cannot be renamed over (a folder).
std::string stage(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::error_code error;
  // Checked before writing, because the rename would otherwise fail only after other targets had
  // been replaced.
  if (std::filesystem::is_directory(target, error)) return "";
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary =
        (target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "_" + std::to_string(attempt)))
            .string();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return "";
  // The text must be on disk before a rename can put it in the target's place.
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    return "";
  }
  return temporary;
}

}  // namespace

void OutputSet::add(std::string path, std::string text) {
  outputs_.push_back({std::move(path), std::move(text)});
}

void OutputSet::replace_all() {
  std::vector<std::string> staged;
  // Keeps staged[k] in step with outputs_[k], which the renames below rely on. If a path was added
  // twice, each gets its own temporary file and the later text wins.
  for (const Output& output : outputs_) {
    std::string temporary = stage(output.path, output.text);
    if (temporary.empty()) {
      for (const std::string& t : staged) std::remove(t.c_str());
      throw WriteError{output.path};
    }
    staged.push_back(std::move(temporary));
  }
  for (std::size_t k = 0; k < staged.size(); ++k) {
    if (std::rename(staged[k].c_str(), outputs_[k].path.c_str()) != 0) {
      // Temporaries before k have already become their targets, so only those from k on remain to
      // be removed.
      for (std::size_t j = k; j < staged.size(); ++j) std::remove(staged[j].c_str());
      throw WriteError{outputs_[k].path};
    }
  }
}

std::vector<std::string> OutputSet::paths() const {
  std::vector<std::string> out;
  for (const Output& output : outputs_) out.push_back(output.path);
  return out;
}
