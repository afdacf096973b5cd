/*
 * Gathers result rows as text and hashes them behind a header, which is added only at hashing time
 * because it states the row count.
 */
#include "run/record/BootstrapFileDigest.h"

#include "data/SaveData.h"
#include "foundation/Sha256.h"

std::string bootstrap_file_sha256(const std::vector<ResultRow>& rows, std::size_t count) {
  BootstrapFileText text;
  for (std::size_t r = 0; r < count && r < rows.size(); ++r) text.add(rows[r]);
  return text.sha256();
}

void BootstrapFileText::add(const ResultRow& row) {
  SaveData::AppendRow(body_, row.data(), static_cast<int>(row.size()));
  ++rows_;
}

const std::string& BootstrapFileText::sha256() const {
  // digest_rows_ starts at a count no table reaches, so the digest of zero rows is computed too.
  if (digest_rows_ != rows_) {
    digest_ = sha256_hex(SaveData::Header(static_cast<int>(rows_), 6) + body_);
    digest_rows_ = rows_;
  }
  return digest_;
}
