#pragma once
// The results of a run as its years are done. Process 0 rewrites the results table after every
// year with the years done so far (its header counts them), each time through
// a crash-safe replacement, so that a run that fails or is killed in a late year keeps the earlier
// ones; after the last year the table is the one a run writes at its end. Years may be reported
// done in any order: the table holds the longest run of done years from the first.
#include <iosfwd>
#include <string>
#include <vector>

#include "data/ResultRows.h"

class ResultsTable {
 public:
  // `writes`: this process writes the results table (process 0 without bootstrap).
  // `bootstrap`: the run's output is its bootstrap files instead, which the early-end note then
  // names; no results table is written.
  ResultsTable(std::string file_name, int first_year, int years, bool writes, bool bootstrap);

  // Year first_year + k is done with `row`. Rewrites the results table when the done prefix grew.
  void year_done(int k, const ResultRow& row);

  // After the last year: writes the table if it was not written in full yet (a run of no year).
  void finish();

  // For a run that ends early: which years are saved where, as one line (no newline).
  std::string saved_note() const;
  // "results_noboot_2_.txt holds years 1991 to 1992 (2 of 3)", or "no year is saved yet".
  std::string saved_years() const;

  // Whether this process has written the table with at least one year: from then on the run
  // record names it, so that a report of a run stopped early finds the years it saved.
  bool holds_a_year() const { return written_ > 0; }

 private:
  void write_prefix();

  std::string file_name_;
  int first_year_;
  bool writes_;
  bool bootstrap_;
  std::vector<ResultRow> results_;
  std::vector<bool> done_;
  int prefix_ = 0;    // years 0 .. prefix_ - 1 are done
  int written_ = -1;  // rows of the table on disk, -1 before the first write
};
