/*
 * Replaces one file by way of a temporary file beside it, which keeps the rename within one
 * folder.
 */
#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "foundation/IOException.h"

namespace {

// write() may take only part of the text, so the loop goes on from the bytes done.
bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void write_file_replacing(const std::string& path, const std::string& text) {
  const std::filesystem::path target(path);
  std::string temporary;
  int fd = -1;
  // O_EXCL refuses a name that exists, and the next number is tried; another error ends the
  // search.
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temporary =
        (target.parent_path() / ("." + target.filename().string() + ".tmp" +
                                 std::to_string(::getpid()) + "_" + std::to_string(attempt)))
            .string();
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) throw IOException(path);
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  // The rename is reached only after writing, flushing and closing have all succeeded.
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw IOException(path);
  }
  // Make the rename itself durable.
  const std::string folder = target.has_parent_path() ? target.parent_path().string() : ".";
  const int dir_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  // The new file is already in place, so a folder that cannot be opened raises nothing.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}
