#pragma once
// World process 0's side of a run in groups: the finished items arrive in whatever order the
// groups finish them and are printed and written in the order a single group would have
// produced them. A line waits until every line before it has been printed; a year's bootstrap
// file is rewritten (whole, crash-safely) whenever its printed replications grow, so that the
// standard output holds every row on file; the run's bookkeeping (run record, results table)
// follows every file and every year printed.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/analysis/DetailFile.h"
#include "run/groups/ResultPost.h"
#include "run/groups/WorkList.h"
#include "run/record/RunBookkeeping.h"
#include "run/settings/RunSettings.h"

class OrderedResults {
 public:
  // `items` is the work list handed out; `resumed[k]` holds the bootstrap rows of year k already
  // on file from an earlier run (empty for a fresh run). `book` has started its results table.
  // With -detail 1, `resumed_detail[k]` holds the detail rows of those replications.
  OrderedResults(const RunSettings& settings, WorkList items, std::ostream& out,
                 RunBookkeeping& book, std::vector<std::vector<ResultRow>> resumed = {},
                 std::vector<std::vector<DetailRow>> resumed_detail = {});

  // Takes one finished item and prints and writes everything that is now in order.
  void add(const FinishedItem& finished);

  bool complete() const { return printed_ == items_.size(); }
  std::int64_t received() const { return received_; }

 private:
  // Rewrites the year's bootstrap file, then counts the replications `added` to it in the record.
  void write_bootstrap_file(int year_index, const std::vector<Replication>& added);
  void year_printed(int year_index);
  // With -detail 1: rewrites the year's detail file (the point estimate when it has arrived, then
  // the bootstrap replications with no gap).
  void write_detail_file(int year_index);

  RunSettings settings_;
  WorkList items_;
  std::ostream& out_;
  RunBookkeeping& book_;
  std::map<std::int64_t, FinishedItem> waiting_;  // arrived, not yet printed
  std::int64_t printed_ = 0;
  std::int64_t received_ = 0;
  std::vector<std::int64_t> last_item_;  // per year: its last item in the list, or -1
  // Per year: the rows of the bootstrap replications printed (0, 1, ...), and the point
  // estimate.
  std::vector<std::vector<ResultRow>> rows_;
  std::vector<ResultRow> points_;
  std::vector<std::optional<DetailRow>> detail_points_;
  std::vector<std::vector<DetailRow>> detail_rows_;
};
