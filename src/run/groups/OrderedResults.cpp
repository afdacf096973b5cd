#include "run/groups/OrderedResults.h"

#include <mutex>
#include <ostream>

#include "data/ResultRows.h"
#include "data/SurveyTable.h"
#include "foundation/RuntimeException.h"
#include "foundation/StopSignals.h"
#include "run/analysis/StandardOutput.h"
#include "run/groups/ReplicationWire.h"
#include "run/settings/OutputFiles.h"

OrderedResults::OrderedResults(const RunSettings& settings, WorkList items, std::ostream& out,
                               RunBookkeeping& book, std::vector<std::vector<ResultRow>> resumed,
                               std::vector<std::vector<DetailRow>> resumed_detail)
    : settings_(settings),
      items_(std::move(items)),
      out_(out),
      book_(book),
      last_item_(static_cast<std::size_t>(year_count(settings)), -1),
      rows_(std::move(resumed)),
      points_(last_item_.size()),
      detail_points_(last_item_.size()),
      detail_rows_(std::move(resumed_detail)) {
  rows_.resize(last_item_.size());
  detail_rows_.resize(last_item_.size());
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
    if (!printed_rows.empty()) write_bootstrap_file(printed_year, printed_rows);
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
      if (settings_.detail) {
        detail_points_[item.year_index] = replication.detail;
        write_detail_file(item.year_index);
      }
      book_.point_estimate(year, replication);
    } else {
      rows_[item.year_index].push_back(replication.row);
      if (settings_.detail) detail_rows_[item.year_index].push_back(replication.detail);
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

void OrderedResults::write_bootstrap_file(int year_index, const std::vector<Replication>& added) {
  const int year = settings_.start_year + year_index;
  const std::string name = survey::bootstrap_file_name(settings_.gender, year);
  // The file and the record that counts its rows change as one: a stop waits for both, so that
  // what it says is saved is what is on file.
  const std::lock_guard<std::recursive_mutex> together(stop_signals::writing());
  save_result_rows(output_path(settings_, name), rows_[year_index]);
  if (settings_.detail) write_detail_file(year_index);
  book_.bootstrap_saved(year, added);
}

void OrderedResults::write_detail_file(int year_index) {
  const int year = settings_.start_year + year_index;
  const std::optional<DetailRow>& point = detail_points_[year_index];
  ::write_detail_file(settings_, year,
                      detail_table(year, point ? &*point : nullptr, detail_rows_[year_index]));
}

void OrderedResults::year_printed(int year_index) {
  book_.year_done(year_index, points_[year_index]);
}
