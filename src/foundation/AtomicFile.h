#pragma once
// Crash-safe replacement of a whole file, used by every writer of the system: the bytes go to a
// new temporary file beside the target (".<name>.tmp.<host>.<pid>.<n>", created exclusively, never
// through a symbolic link), which is flushed to disk and renamed over the target; the rename is
// then flushed by syncing the folder. A reader, or a crash at any point, sees either the old
// complete file or the new one, never a mix.
#include <string>
#include <string_view>

// Replaces the file at `path` by `bytes`. Raises UnwritableOutput(path) when any step fails (the
// temporary file is then removed and the old file left as it was) and when path names a folder
// ("" or ending in '/', or an existing folder).
void replace_file(const std::string& path, std::string_view bytes);

// The same replacement in two steps, for a writer that replaces several files as a set: first
// every file's bytes are written and flushed to its temporary file, and only then is each one
// renamed over its target, so that a failure while writing leaves every old file as it was.
//   - The constructor writes and flushes the temporary file; it raises UnwritableOutput(path)
//     when that fails and when path names a folder (the one rename that would fail later).
//   - commit() renames the temporary file over the target and flushes the folder, and raises
//     UnwritableOutput(path) on failure. Committing twice is an error of the caller.
//   - A replacement destroyed without commit() removes its temporary file.
class PendingReplacement {
 public:
  PendingReplacement(std::string path, std::string_view bytes);
  PendingReplacement(PendingReplacement&& other) noexcept;
  PendingReplacement(const PendingReplacement&) = delete;
  PendingReplacement& operator=(const PendingReplacement&) = delete;
  PendingReplacement& operator=(PendingReplacement&&) = delete;
  ~PendingReplacement();

  void commit();

 private:
  std::string path_;
  std::string temp_path_;  // empty once renamed (or moved from)
};
