#pragma once
// The SHA-256 digest of a year's bootstrap file as the writer writes it (SaveData's text table:
// "R<TAB>6", then one line per replication), for the replications the run record counts. The
// record carries it, so that a resumed run keeps a file only when its counted rows are the bytes
// the earlier run wrote: a cut number, an edited value or the rows of another run give another
// digest.
#include <cstddef>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"

// The digest of the file holding the first `count` of `rows`, written as the writer writes them.
std::string bootstrap_file_sha256(const std::vector<ResultRow>& rows, std::size_t count);

// The rows of one year's bootstrap file, kept as the writer's text while they are counted, so
// that the digest of the file holding exactly them is at hand after every replication without
// formatting every row again (the digest itself is computed when asked for, once per count).
class BootstrapFileText {
 public:
  void add(const ResultRow& row);
  std::size_t rows() const { return rows_; }
  const std::string& sha256() const;

 private:
  std::string body_;  // the rows' lines, without the first line
  std::size_t rows_ = 0;
  mutable std::string digest_;
  mutable std::size_t digest_rows_ = static_cast<std::size_t>(-1);
};
