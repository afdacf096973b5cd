#pragma once
// Where each bootstrap replication's draws begin in the run's random stream, and an engine that
// is moved forward to such a place.
//
// Replication r of the k-th year draws one weight per row of the year's table, then one per row
// of the base year's, and each weight of std::uniform_real_distribution<double> takes two
// 32-bit outputs. The years run in order and every year has the same number of replications,
// so replication r of year k begins after
//     2 * ( sum over k' < k of I * (n_k' + n_B)  +  r * (n_k + n_B) )
// outputs of the engine. A study of 100,000-row tables is about 10^10 outputs: the count is
// 64-bit throughout.
#include <cstdint>
#include <random>
#include <vector>

// Outputs of the engine that one replication of a year with `year_rows` rows consumes.
std::uint64_t replication_draws(std::int64_t year_rows, std::int64_t base_rows);

// Outputs before the first draw of replication `replication` of the year at index `year_index`
// of `year_rows` (the row counts of the run's years, in order), with `iterations` replications
// per year.
std::uint64_t replication_start(const std::vector<std::int64_t>& year_rows, std::int64_t base_rows,
                                int iterations, int year_index, int replication);

// As above, with the base side's row count of each year (a gap run, whose base side is the other
// gender's table of the same year): replication r of year k begins after
//     2 * ( sum over k' < k of I * (n_k' + b_k')  +  r * (n_k + b_k) )
// outputs, b_k the row count of year k's base table.
std::uint64_t replication_start(const std::vector<std::int64_t>& year_rows,
                                const std::vector<std::int64_t>& base_rows, int iterations,
                                int year_index, int replication);

// An engine and the number of outputs taken from it since its seed.
class StreamCursor {
 public:
  explicit StreamCursor(std::uint32_t seed) : seed_(seed), engine_(seed) {}

  // The engine, placed `position` outputs after the seed. It moves forward from where it is
  // (std::mt19937::discard walks the stream, about 5 ns per output); a place behind the current
  // one restarts from the seed.
  std::mt19937& at(std::uint64_t position);

  // Records that the caller took `count` outputs from the engine returned by at().
  void advanced(std::uint64_t count) { position_ += count; }

  std::uint64_t position() const { return position_; }

 private:
  std::uint32_t seed_;
  std::mt19937 engine_;
  std::uint64_t position_ = 0;
};
