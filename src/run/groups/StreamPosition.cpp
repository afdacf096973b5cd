/*
 * Counts the engine outputs that come before a replication and moves an engine to such a place, so
 * that a replication can be drawn without running those before it.
 */
#include "run/groups/StreamPosition.h"

std::uint64_t replication_draws(std::int64_t year_rows, std::int64_t base_rows) {
  return 2 * static_cast<std::uint64_t>(year_rows + base_rows);
}

std::uint64_t replication_start(const std::vector<std::int64_t>& year_rows, std::int64_t base_rows,
                                int iterations, int year_index, int replication) {
  const std::vector<std::int64_t> every_year(year_rows.size(), base_rows);
  return replication_start(year_rows, every_year, iterations, year_index, replication);
}

std::uint64_t replication_start(const std::vector<std::int64_t>& year_rows,
                                const std::vector<std::int64_t>& base_rows, int iterations,
                                int year_index, int replication) {
  // Year rows {3, 5}, base rows {2, 2} and 10 iterations put replication 4 of year index 1 at
  // 10*10 + 4*14 = 156.
  std::uint64_t start = 0;
  for (int k = 0; k < year_index; ++k) {
    start += static_cast<std::uint64_t>(iterations) * replication_draws(year_rows[k], base_rows[k]);
  }
  return start + static_cast<std::uint64_t>(replication) *
                     replication_draws(year_rows[year_index], base_rows[year_index]);
}

std::mt19937& StreamCursor::at(std::uint64_t position) {
  // The engine only steps forward, and the unsigned difference below would wrap for an earlier
  // place.
  if (position < position_) {
    engine_.seed(seed_);
    position_ = 0;
  }
  engine_.discard(position - position_);
  // Draws the caller then takes are not seen here; it must report them through advanced(), or the
  // next move starts from a wrong count.
  position_ = position;
  return engine_;
}
