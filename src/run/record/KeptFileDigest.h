#pragma once
// The SHA-256 digests of a year's kept files as the writer writes them (SaveData's text table:
// "R<TAB>C", then one line per row), for the replications the run record counts: the bootstrap
// file, the wage coefficient file and, with -detail 1, the detail file (the point estimate's row
// first). The record carries them, so that a resumed run, and the report, keep a file only when
// its counted rows are the bytes the run wrote: a cut number, an edited value or the rows of
// another run give another digest.
#include <cstddef>
#include <string>
#include <vector>

#include "foundation/Matrix.h"
#include "run/analysis/Replication.h"

// The rows of one kept file, kept as the writer's text while they are counted, so that the
// digest of the file holding exactly them is at hand after every replication without formatting
// every row again (the digest itself is computed when asked for, once per count).
class KeptFileText {
 public:
  void add(const double* values, int count);
  void add(const std::vector<double>& row) { add(row.data(), static_cast<int>(row.size())); }
  void add(const ResultRow& row) { add(row.data(), static_cast<int>(row.size())); }
  // Drops every row (a file taken over anew).
  void clear() { *this = KeptFileText(); }
  std::size_t rows() const { return rows_; }
  // The digest of the file holding the rows; with `first`, a file whose first line of values is
  // `first`'s single row (the detail file's point estimate) and whose others are these rows.
  const std::string& sha256() const;
  std::string sha256_after(const KeptFileText& first) const;

 private:
  std::string body_;  // the rows' lines, without the first line
  std::size_t rows_ = 0;
  int columns_ = 0;
  mutable std::string digest_;
  mutable std::size_t digest_rows_ = static_cast<std::size_t>(-1);
};

// The digest of the file holding the first `count` of `rows`, written as the writer writes them.
std::string bootstrap_file_sha256(const std::vector<ResultRow>& rows, std::size_t count);

// The digest of the first `count` rows of `table` (all its columns), written as the writer
// writes them: the text a kept file holds when it holds exactly these rows.
std::string table_rows_sha256(const Matrix& table, int count);
