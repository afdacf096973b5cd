#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/IOException.h"
#include "foundation/StaleTemporaries.h"
#include "foundation/StopSignals.h"

namespace {

// Writes all of `bytes` to fd, resuming after partial writes and interruptions.
bool write_all(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t put = ::write(fd, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  return true;
}

// The folder part of a path, with its trailing '/', or "" for a name in the working directory.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Creates a new, empty temporary file beside the target (StaleTemporaries.h names it), after
// removing the temporaries a killed writer left for it; returns its descriptor and path, or -1
// when none can be created.
int create_temporary(const std::string& target, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  remove_stale_temporaries(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = temporary_name_for(target, counter.fetch_add(1));
    const int fd =
        ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Flushes the folder entry of a rename to disk. File systems that cannot sync a folder say EINVAL;
// there is nothing more to do on those.
bool sync_folder(const std::string& target) {
  const std::string folder = folder_of(target);
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  return ::close(fd) == 0 && synced;
}

}  // namespace

PendingReplacement::PendingReplacement(std::string path, std::string_view bytes)
    : path_(std::move(path)) {
  struct stat target;
  if (path_.empty() || path_.back() == '/' ||
      (::stat(path_.c_str(), &target) == 0 && S_ISDIR(target.st_mode))) {
    throw UnwritableOutput(path_);
  }

  std::string temp_path;
  const int fd = create_temporary(path_, temp_path);
  if (fd < 0) throw UnwritableOutput(path_);

  bool ok = write_all(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    ::unlink(temp_path.c_str());
    throw UnwritableOutput(path_);
  }
  temp_path_ = std::move(temp_path);
}

PendingReplacement::PendingReplacement(PendingReplacement&& other) noexcept
    : path_(std::move(other.path_)), temp_path_(std::exchange(other.temp_path_, std::string())) {}

PendingReplacement::~PendingReplacement() {
  if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
}

void PendingReplacement::commit() {
  if (temp_path_.empty() || ::rename(temp_path_.c_str(), path_.c_str()) != 0) {
    throw UnwritableOutput(path_);  // the destructor removes the temporary file
  }
  temp_path_.clear();
  if (!sync_folder(path_)) throw UnwritableOutput(path_);
}

void replace_file(const std::string& path, std::string_view bytes) {
  // A stop of the run waits for the file being written (StopSignals.h).
  std::lock_guard<std::recursive_mutex> whole(stop_signals::writing());
  PendingReplacement(path, bytes).commit();
}
