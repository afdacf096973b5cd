#pragma once
// The rows of one output table as they are found, kept on disk rather than in memory: an
// unnamed temporary file in the output folder (created and unlinked at once, so it vanishes
// with the process whatever happens) behind a 64 KiB buffer. An extract of several GB therefore
// needs memory for one buffer per table, however many rows its tables hold.
#include <string>

namespace importer {

class TableSpill {
 public:
  // Raises InputError naming the folder when no temporary file can be made there.
  explicit TableSpill(const std::string& folder);
  ~TableSpill();
  TableSpill(const TableSpill&) = delete;
  TableSpill& operator=(const TableSpill&) = delete;

  void append(const char* text, std::size_t size);

  // `prefix` followed by everything appended so far. Raises InputError naming the folder on a
  // read or write failure (a full disk).
  std::string contents(std::string prefix);

 private:
  void flush();
  [[noreturn]] void fail() const;

  std::string folder_;
  int fd_ = -1;
  std::string buffer_;
};

}  // namespace importer
