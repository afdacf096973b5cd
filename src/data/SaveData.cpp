#include "data/SaveData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

#include "foundation/IOException.h"
#include "foundation/RuntimeException.h"

namespace {

// Writes all of `text` to fd, resuming after partial writes and interruptions.
bool write_all(int fd, const std::string& text) {
  const char* p = text.data();
  std::size_t left = text.size();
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

std::string SaveData::Format(const Matrix& table, int rows, int cols) {
  if (rows < 0 || cols < 0 || rows > table.rows() || (rows > 0 && cols > table.cols())) {
    throw RuntimeException("cannot write " + std::to_string(rows) + " x " + std::to_string(cols) +
                           " values of a " + std::to_string(table.rows()) + " x " +
                           std::to_string(table.cols()) + " table");
  }
  std::string text = std::to_string(rows) + "\t" + std::to_string(cols) + "\n";
  text.reserve(text.size() +
               static_cast<std::size_t>(rows) * (static_cast<std::size_t>(cols) * 23 + 1));
  char value[40];
  for (int r = 0; r < rows; ++r) {
    const double* row = table.row(r);
    for (int c = 0; c < cols; ++c) {
      const int n = std::snprintf(value, sizeof value, "%.15g\t", row[c]);
      text.append(value, static_cast<std::size_t>(n));
    }
    text += '\n';
  }
  return text;
}

void SaveData::SaveTxt(const std::string& file_name, const Matrix& table, int rows, int cols) {
  const std::string text = Format(table, rows, cols);
  if (file_name.empty() || file_name.back() == '/') throw IOException(file_name);

  std::string temp_path;
  const int fd = create_temporary(file_name, temp_path);
  if (fd < 0) throw IOException(file_name);

  bool ok = write_all(fd, text);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp_path.c_str(), file_name.c_str()) == 0;
  if (!ok) {
    ::unlink(temp_path.c_str());
    throw IOException(file_name);
  }
  if (!sync_folder(file_name)) throw IOException(file_name);
}
