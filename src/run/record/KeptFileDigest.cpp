/*
 * Hashes the text SaveData would write for a kept file, either from rows gathered one by one or
 * from a whole table, so no file has to be read back.
 */
#include "run/record/KeptFileDigest.h"

#include <algorithm>

#include "data/SaveData.h"
#include "foundation/Sha256.h"

std::string bootstrap_file_sha256(const std::vector<ResultRow>& rows, std::size_t count) {
  KeptFileText text;
  for (std::size_t r = 0; r < count && r < rows.size(); ++r) text.add(rows[r]);
  return text.sha256();
}

std::string table_rows_sha256(const Matrix& table, int count) {
  const int rows = std::min(count, table.rows());
  return sha256_hex(SaveData::Format(table, rows, table.cols()));
}

void KeptFileText::add(const double* values, int count) {
  SaveData::AppendRow(body_, values, count);
  columns_ = std::max(columns_, count);
  ++rows_;
}

const std::string& KeptFileText::sha256() const {
  // The row count is the cache key. It starts at the largest size_t, so a text without rows is
  // hashed on the first call too.
  if (digest_rows_ != rows_) {
    // The first line holds the row count, so it is made here and body_ can simply grow.
    digest_ = sha256_hex(SaveData::Header(static_cast<int>(rows_), columns_) + body_);
    digest_rows_ = rows_;
  }
  return digest_;
}

std::string KeptFileText::sha256_after(const KeptFileText& first) const {
  const int columns = std::max(columns_, first.columns_);
  return sha256_hex(SaveData::Header(static_cast<int>(rows_ + first.rows_), columns) + first.body_ +
                    body_);
}
