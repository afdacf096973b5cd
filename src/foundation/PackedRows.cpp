/*
 * Stores rows of doubles compactly: the columns are split into parts, each part keeps every
 * distinct piece of a row once, and a row is just one piece number per part. The constructor lays
 * out the parts and the runs that map them back to columns. add_row looks up or adds each piece
 * through the part's hash table, and fill and matrix rebuild rows from the runs. Rows must be
 * added before seal, which frees the table and scratch space that adding needs; reading works
 * before or after it.
 */
#include "foundation/PackedRows.h"

#include <algorithm>
#include <cstring>

namespace {

std::uint64_t mix(std::uint64_t h, std::uint64_t word) {
  h ^= word + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
  h ^= h >> 31;
  h *= 0xbf58476d1ce4e5b9ULL;
  return h;
}

// Hashes bit patterns rather than values, in agreement with the memcmp in find_or_add: 0.0 and
// -0.0 are different pieces, so a rebuilt row has exactly the bits that were added.
std::uint64_t hash_of(const double* piece, int width) {
  std::uint64_t h = 0x243f6a8885a308d3ULL;
  for (int k = 0; k < width; ++k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, piece + k, sizeof bits);
    h = mix(h, bits);
  }
  return h ^ (h >> 29);
}

}  // namespace

PackedRows::PackedRows(int width, const std::vector<int>& part_of_entry) : width_(width) {
  int part_count = 0;
  for (int j = 0; j < width; ++j) part_count = std::max(part_count, part_of_entry[j] + 1);
  parts_.resize(static_cast<std::size_t>(part_count));
  for (int j = 0; j < width; ++j) {
    Part& part = parts_[part_of_entry[j]];
    const int from = part.width++;
    part.entries.push_back(j);
    // A run grows only while both the column and the position in the piece advance by one. Parts
    // {0, 0, 1, 0} give three runs: columns 0-1, column 2, and column 3 from position 2 of part 0.
    if (!runs_.empty() && runs_.back().part == part_of_entry[j] &&
        runs_.back().to + runs_.back().count == j &&
        runs_.back().from + runs_.back().count == from) {
      ++runs_.back().count;
    } else {
      runs_.push_back({part_of_entry[j], from, j, 1});
    }
  }
  // Slots hold the piece number plus 1, with 0 meaning free. The size must stay a power of two
  // because the size minus 1 serves as the index mask.
  for (Part& part : parts_) part.table.assign(64, 0);
  scratch_.resize(static_cast<std::size_t>(width));
}

std::uint32_t PackedRows::Part::find_or_add(const double* piece) {
  const std::size_t bytes = static_cast<std::size_t>(width) * sizeof(double);
  std::size_t mask = table.size() - 1;
  std::size_t slot = hash_of(piece, width) & mask;
  for (;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = table[slot];
    if (entry == 0) break;
    const double* held = pieces.data() + static_cast<std::size_t>(entry - 1) * width;
    if (std::memcmp(held, piece, bytes) == 0) return entry - 1;
  }
  const auto number = static_cast<std::uint32_t>(pieces.size() / (width > 0 ? width : 1));
  pieces.insert(pieces.end(), piece, piece + width);
  table[slot] = number + 1;
  // Kept at most half full, so that a search ends soon at a free slot.
  if (2 * (static_cast<std::size_t>(number) + 1) > table.size()) {
    // The 33rd piece doubles a table of 64. Held pieces are all distinct, so reinserting needs
    // only a free slot and no comparison.
    std::vector<std::uint32_t> grown(table.size() * 2, 0);
    mask = grown.size() - 1;
    for (std::uint32_t entry : table) {
      if (entry == 0) continue;
      std::size_t s =
          hash_of(pieces.data() + static_cast<std::size_t>(entry - 1) * width, width) & mask;
      while (grown[s] != 0) s = (s + 1) & mask;
      grown[s] = entry;
    }
    table.swap(grown);
  }
  return number;
}

void PackedRows::reserve(int rows) {
  for (Part& part : parts_) part.index.reserve(static_cast<std::size_t>(rows));
}

void PackedRows::add_row(const double* row) {
  for (Part& part : parts_) {
    for (int k = 0; k < part.width; ++k) scratch_[k] = row[part.entries[k]];
    part.index.push_back(part.width > 0 ? part.find_or_add(scratch_.data()) : 0);
  }
  ++rows_;
}

void PackedRows::seal() {
  for (Part& part : parts_) {
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<std::uint32_t>().swap(part.table);
    part.pieces.shrink_to_fit();
    part.index.shrink_to_fit();
  }
  std::vector<double>().swap(scratch_);
}

namespace {

// to[0..n-1] = from[0..n-1], four entries at a time (the last four overlapping the ones before
// when n is not a multiple of 4): the runs are short and of a few lengths, and copying them
// entry by entry cost a tenth of a replication's time.
inline void copy_run(const double* from, double* to, int n) {
  if (n < 4) {
    for (int k = 0; k < n; ++k) to[k] = from[k];
    return;
  }
  int k = 0;
  for (; k + 4 <= n; k += 4) std::memcpy(to + k, from + k, 4 * sizeof(double));
  // With n = 6 the loop copies entries 0-3 and this copies 2-5. It needs n >= 4, hence the
  // separate branch for shorter runs.
  if (k < n) std::memcpy(to + n - 4, from + n - 4, 4 * sizeof(double));
}

}  // namespace

void PackedRows::fill(int first, int count, int entries, double* out, long stride) const {
  // The runs that fall in the first `entries` positions, cut at the end.
  struct Source {
    const double* pieces;
    const std::uint32_t* index;
    long width;
    int to;
    int count;
  };
  Source sources[16];
  std::vector<Source> more;
  Source* source = sources;
  const std::size_t runs = runs_.size();
  if (runs > 16) {
    more.resize(runs);
    source = more.data();
  }
  int used = 0;
  for (const Run& run : runs_) {
    // With entries = 4, a run of 5 columns starting at column 2 is cut to 2, and one starting at
    // column 4 is skipped.
    if (run.to >= entries) continue;
    const Part& part = parts_[run.part];
    source[used++] = {part.pieces.data() + run.from, part.index.data() + first, part.width, run.to,
                      std::min(run.count, entries - run.to)};
  }
  for (int r = 0; r < count; ++r) {
    double* row = out + r * stride;
    for (int u = 0; u < used; ++u) {
      const Source& s = source[u];
      copy_run(s.pieces + static_cast<long>(s.index[r]) * s.width, row + s.to, s.count);
    }
  }
}

Matrix PackedRows::matrix(int entries) const {
  Matrix m(rows_, entries);
  if (rows_ > 0 && entries > 0) fill(0, rows_, entries, m.data(), entries);
  return m;
}

long PackedRows::pieces() const {
  long total = 0;
  for (const Part& part : parts_) {
    total += part.width > 0 ? static_cast<long>(part.pieces.size()) / part.width : 0;
  }
  return total;
}
