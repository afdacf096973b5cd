#pragma once
// World process 0's side of a run in groups: the finished items arrive in whatever order the
// groups finish them and are printed and written in the order a single group would have
// produced them. A line waits until every line before it has been printed, and the printed
// replications go to the run's keeper (RunBookkeeping), which puts them on file and counts them in
// the record, so that the standard output holds every row on file; the keeper's results table
// and record follow every year printed.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "run/groups/ResultPost.h"
#include "run/groups/WorkList.h"
#include "run/keeper/RunBookkeeping.h"
#include "run/settings/RunSettings.h"

class OrderedResults {
 public:
  // `items` is the work list handed out; `book` has started its results table (and holds the
  // rows a resumed run keeps).
  OrderedResults(const RunSettings& settings, WorkList items, std::ostream& out,
                 RunBookkeeping& book);

  // Takes one finished item and prints and writes everything that is now in order.
  void add(const FinishedItem& finished);

  bool complete() const { return printed_ == items_.size(); }
  std::int64_t received() const { return received_; }

 private:
  void year_printed(int year_index);

  RunSettings settings_;
  WorkList items_;
  std::ostream& out_;
  RunBookkeeping& book_;
  std::map<std::int64_t, FinishedItem> waiting_;  // arrived, not yet printed
  std::int64_t printed_ = 0;
  std::int64_t received_ = 0;
  std::vector<std::int64_t> last_item_;  // per year: its last item in the list, or -1
  std::vector<ResultRow> points_;        // per year: the point estimate's row
};
