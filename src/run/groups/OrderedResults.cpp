#include "run/groups/OrderedResults.h"

#include <ostream>

#include "foundation/RuntimeException.h"
#include "run/analysis/StandardOutput.h"
#include "run/groups/ReplicationWire.h"

OrderedResults::OrderedResults(const RunSettings& settings, WorkList items, std::ostream& out,
                               RunBookkeeping& book)
    : settings_(settings),
      items_(std::move(items)),
      out_(out),
      book_(book),
      last_item_(static_cast<std::size_t>(year_count(settings)), -1),
      points_(last_item_.size()) {
  for (std::size_t k = 0; k < last_item_.size(); ++k) {
    last_item_[k] = items_.last_of(static_cast<int>(k));
  }
}

void OrderedResults::add(const FinishedItem& f) {
  if (f.item < 0 || f.item >= items_.size() || f.item < printed_ || waiting_.count(f.item) != 0) {
    throw RuntimeException("result of work item " + std::to_string(f.item) +
                           " is unknown or came twice");
  }
  ++received_;
  waiting_.emplace(f.item, f);
  // Items are printed in the order of the list, and a replication's row goes to its bootstrap
  // file only once its line is printed (and flushed): the standard output of a run killed at any
  // moment holds every row that is on file.
  std::vector<Replication> printed_rows;
  int printed_year = -1;
  const auto write_printed = [&] {
    if (!printed_rows.empty()) {
      book_.replications_done(settings_.start_year + printed_year, printed_rows);
    }
    printed_rows.clear();
  };
  for (auto next = waiting_.find(printed_); next != waiting_.end();
       next = waiting_.find(printed_)) {
    const FinishedItem& done = next->second;
    const WorkItem& item = items_[printed_];
    out_ << done.line << std::flush;
    if (item.year_index != printed_year) write_printed();
    printed_year = item.year_index;
    const int year = settings_.start_year + item.year_index;
    const Replication replication = done.details.empty() ? Replication{done.row, {}, {}, {}}
                                                         : decode_sides(done.row, done.details);
    if (item.is_point()) {
      points_[item.year_index] = done.row;
      book_.point_estimate(year, replication);
    } else {
      printed_rows.push_back(replication);
    }
    waiting_.erase(next);
    if (last_item_[item.year_index] == printed_++) {
      write_printed();
      year_printed(item.year_index);
    }
  }
  write_printed();
  // Checked once the lines' results are saved, so that a failed line loses no result.
  check_standard_output(out_);
}

void OrderedResults::year_printed(int year_index) {
  book_.year_done(year_index, points_[year_index]);
}
