/*
 * Puts results that arrive in any order back into sequence, along two separate tracks. Lines are
 * printed by item number across the whole run, while rows are gathered by replication number
 * within each year and saved as soon as they extend the unbroken run from replication 0. The
 * results table comes last, from finish, once complete() holds.
 */
#include "run/OrderedResults.h"

#include <ostream>

#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "foundation/RuntimeException.h"

namespace {

Matrix as_table(const std::vector<ResultRow>& rows) {
  Matrix table(static_cast<int>(rows.size()), 6);
  for (int r = 0; r < table.rows(); ++r) std::copy(rows[r].begin(), rows[r].end(), table.row(r));
  return table;
}

}  // namespace

OrderedResults::OrderedResults(const RunSettings& settings, std::vector<WorkItem> items,
                               std::ostream& out, std::vector<std::vector<ResultRow>> resumed)
    : settings_(settings),
      items_(std::move(items)),
      out_(out),
      rows_(std::move(resumed)),
      early_(static_cast<std::size_t>(year_count(settings))) {
  // A fresh run passes no rows, so each year gets an empty list here.
  rows_.resize(early_.size());
}

void OrderedResults::add(const FinishedItem& f) {
  // A number below printed_ or still in waiting_ has been seen before.
  if (f.item < 0 || f.item >= static_cast<std::int64_t>(items_.size()) || f.item < printed_ ||
      waiting_.count(f.item) != 0) {
    throw RuntimeException("result of work item " + std::to_string(f.item) +
                           " is unknown or came twice");
  }
  ++received_;
  const WorkItem& item = items_[f.item];

  std::vector<ResultRow>& year_rows = rows_[item.year_index];
  std::map<int, ResultRow>& early = early_[item.year_index];
  early.emplace(item.replication, f.row);
  bool grown = false;
  // With replications 0 and 1 in place, 3 waits in early; when 2 arrives, both move over and the
  // file is written once.
  for (auto next = early.find(static_cast<int>(year_rows.size())); next != early.end();
       next = early.find(static_cast<int>(year_rows.size()))) {
    year_rows.push_back(next->second);
    early.erase(next);
    grown = true;
  }
  if (grown && settings_.bootstrap) write_bootstrap_file(item.year_index);

  waiting_.emplace(f.item, f);
  for (auto next = waiting_.find(printed_); next != waiting_.end();
       next = waiting_.find(printed_)) {
    out_ << next->second.line << std::flush;
    waiting_.erase(next);
    ++printed_;
  }
}

// Only rows without a gap are written, so a row's position in the file is its replication number.
void OrderedResults::write_bootstrap_file(int year_index) {
  const std::vector<ResultRow>& rows = rows_[year_index];
  const Matrix table = as_table(rows);
  SaveData().SaveTxt(
      survey::bootstrap_file_name(settings_.gender, settings_.start_year + year_index), table,
      table.rows(), 6);
}

void OrderedResults::finish() {
  if (settings_.bootstrap) return;
  std::vector<ResultRow> firsts;
  // front() needs a row for every year, so this must not run before all items are in.
  for (const std::vector<ResultRow>& rows : rows_) firsts.push_back(rows.front());
  const Matrix table = as_table(firsts);
  SaveData().SaveTxt(survey::results_table_name(settings_.gender), table, table.rows(), 6);
}
