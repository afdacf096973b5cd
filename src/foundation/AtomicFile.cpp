#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/IOException.h"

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

// Creates a new, empty temporary file beside the target, named ".<name>.tmp.<pid>.<counter>";
// returns its descriptor and path, or -1 when none can be created.
int create_temporary(const std::string& target, std::string& temp_path) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = folder_of(target);
  // Keep the temporary name within the usual 255-byte limit of one path component.
  const std::string name = target.substr(folder.size()).substr(0, 200);
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_path = folder + "." + name + ".tmp." + std::to_string(::getpid()) + "." +
                std::to_string(counter.fetch_add(1));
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

void replace_file(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '/') throw IOException(path);

  std::string temp_path;
  const int fd = create_temporary(path, temp_path);
  if (fd < 0) throw IOException(path);

  bool ok = write_all(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp_path.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_path.c_str());
    throw IOException(path);
  }
  if (!sync_folder(path)) throw IOException(path);
}
