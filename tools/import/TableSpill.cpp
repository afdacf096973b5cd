/*
 * Collects text in a buffer, moves it to an unlinked temporary file when the next piece would not
 * fit, and reads the whole file back on request. append and contents both empty the buffer through
 * flush, which keeps the pieces in the order they came.
 */
#include "TableSpill.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "data/InputError.h"

namespace importer {
namespace {
constexpr std::size_t kBufferSize = 64 * 1024;
}

TableSpill::TableSpill(const std::string& folder) : folder_(folder) {
  std::string name =
      folder + (folder.empty() || folder.back() == '/' ? "" : "/") + ".earndecomp-import.XXXXXX";
  // mkstemp replaces the X's in place, so it needs a writable, null-terminated copy of the name.
  std::vector<char> path(name.begin(), name.end());
  path.push_back('\0');
  fd_ = ::mkstemp(path.data());
  if (fd_ < 0) fail();
  ::unlink(path.data());
  buffer_.reserve(kBufferSize);
}

void TableSpill::fail() const {
  throw InputError(folder_ + ": cannot keep the rows of a table there: " + std::strerror(errno));
}

TableSpill::~TableSpill() {
  if (fd_ >= 0) ::close(fd_);
}

void TableSpill::append(const char* text, std::size_t size) {
  // Flushing first keeps the buffer within its reserved size, unless a single piece is larger than
  // that.
  if (buffer_.size() + size > kBufferSize) flush();
  buffer_.append(text, size);
}

void TableSpill::flush() {
  const char* p = buffer_.data();
  std::size_t left = buffer_.size();
  while (left > 0) {
    // write may take only part of the data, so the loop goes on from where it stopped.
    const ssize_t put = ::write(fd_, p, left);
    if (put < 0) {
      if (errno == EINTR) continue;
      fail();
    }
    p += put;
    left -= static_cast<std::size_t>(put);
  }
  buffer_.clear();
}

std::string TableSpill::contents(std::string prefix) {
  flush();
  // The end offset is the file's size. pread leaves the offset there, so later appends still go to
  // the end.
  const off_t size = ::lseek(fd_, 0, SEEK_END);
  if (size < 0) fail();
  std::string text = std::move(prefix);
  const std::size_t start = text.size();
  text.resize(start + static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (start + done < text.size()) {
    const ssize_t got = ::pread(fd_, text.data() + start + done, text.size() - start - done,
                                static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) fail();
    done += static_cast<std::size_t>(got);
  }
  return text;
}

}  // namespace importer
