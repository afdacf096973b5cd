#pragma once
// World process 0's side of a run in groups: the finished items arrive in whatever order the
// groups finish them and are printed and written in the order a single group would have
// produced them. A line waits until every line before it has been printed; a year's bootstrap
// file is rewritten (whole, crash-safely) whenever the run of its replications done from the
// first grows; the results table is written when the run ends.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "run/CommandLine.h"
#include "run/ResultPost.h"
#include "run/WorkList.h"

class OrderedResults {
 public:
  // `items` is the work list handed out; `resumed[k]` holds the rows of year k already on file
  // from an earlier run (empty for a fresh run).
  OrderedResults(const RunSettings& settings, std::vector<WorkItem> items, std::ostream& out,
                 std::vector<std::vector<ResultRow>> resumed = {});

  // Takes one finished item and prints and writes everything that is now in order.
  void add(const FinishedItem& finished);

  bool complete() const { return printed_ == static_cast<std::int64_t>(items_.size()); }
  std::int64_t received() const { return received_; }

  // After the last item: the results table of a run without bootstrap.
  void finish();

 private:
  void write_bootstrap_file(int year_index);

  RunSettings settings_;
  std::vector<WorkItem> items_;
  std::ostream& out_;
  std::map<std::int64_t, FinishedItem> waiting_;  // arrived, not yet printed
  std::int64_t printed_ = 0;
  std::int64_t received_ = 0;
  // Per year: the rows of replications 0, 1, ... with no gap, and those that came early.
  std::vector<std::vector<ResultRow>> rows_;
  std::vector<std::map<int, ResultRow>> early_;
};
