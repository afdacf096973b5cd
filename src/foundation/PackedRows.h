#pragma once
// Rows of a row-major matrix kept as references to their distinct pieces instead of as copies.
//
// The entries of a row are split into parts (a fixed set of positions each). Most survey rows
// share their parts with many other rows: the polynomial terms of a whole number of years of
// experience and one education code, say, or the indicators of one group, region and household.
// Each part therefore keeps every distinct piece it has met once, and each row keeps one piece
// number per part. A row is formed on request by copying its pieces back into place, entry by
// entry: the formed rows hold exactly the bits that were packed, whatever computed them, so a
// kernel that reads formed rows gives the bits it gives on stored ones. Pieces are told apart by
// their bytes, so -0 and 0, or two NaNs of different payloads, stay what they were.
//
// The passes over many rows form them a stretch at a time (kStretchRows rows, a multiple of 32
// so that kernels working on blocks of 8 or 32 rows see the same blocks) into a buffer that stays
// in the caches.
#include <cstdint>
#include <vector>

#include "foundation/Matrix.h"
#include "foundation/RowsView.h"

class PackedRows {
 public:
  // Rows formed together by the passes over many rows.
  static constexpr int kStretchRows = 256;

  PackedRows() = default;
  // Rows of `width` entries; part[j] names the part of entry j (0, 1, ...; every part named at
  // least once). Rows are added with add_row.
  PackedRows(int width, const std::vector<int>& part_of_entry);

  // Room for `rows` rows, so that adding them moves nothing.
  void reserve(int rows);
  // Appends a row of width() entries.
  void add_row(const double* row);
  // Ends the adding: releases what only finding equal pieces needed.
  void seal();

  int rows() const { return rows_; }
  int width() const { return width_; }

  // Rows first .. first + count - 1, their first `entries` entries (entries <= width()), written
  // to out, row r at out + r * stride.
  void fill(int first, int count, int entries, double* out, long stride) const;
  // Every row as a matrix (rows() x entries).
  Matrix matrix(int entries) const;
  Matrix matrix() const { return matrix(width_); }

  // The distinct pieces held, over all parts (for the memory benchmarks and tests).
  long pieces() const;

 private:
  struct Part {
    int width = 0;
    std::vector<int> entries;          // the row positions of the part, in order
    std::vector<double> pieces;        // distinct pieces, width doubles each
    std::vector<std::uint32_t> index;  // the piece of every row
    std::vector<std::uint32_t> table;  // open-addressing table of piece numbers + 1 (0: free)
    std::uint32_t find_or_add(const double* piece);
  };
  // A run of consecutive row positions that come from consecutive entries of one part.
  struct Run {
    int part;
    int from;  // first entry in the part's piece
    int to;    // first row position
    int count;
  };
  int width_ = 0;
  int rows_ = 0;
  std::vector<Part> parts_;
  std::vector<Run> runs_;
  std::vector<double> scratch_;
};

// Calls body(view, first) for the rows of `rows` a stretch at a time, in order: view holds rows
// first .. first + view.rows - 1 with their first `entries` entries, formed into a buffer that is
// valid during the call.
template <typename Body>
void for_each_stretch(const PackedRows& rows, int entries, Body body) {
  const int n = rows.rows();
  if (n == 0) return;
  std::vector<double> buffer(static_cast<std::size_t>(PackedRows::kStretchRows) * entries);
  for (int first = 0; first < n; first += PackedRows::kStretchRows) {
    const int count = n - first < PackedRows::kStretchRows ? n - first : PackedRows::kStretchRows;
    rows.fill(first, count, entries, buffer.data(), entries);
    body(RowsView(buffer.data(), count, entries, entries), first);
  }
}
