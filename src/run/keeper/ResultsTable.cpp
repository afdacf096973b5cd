/*
 * Collects the years' rows in whatever order they finish and saves the unbroken stretch from the
 * first year. year_done() advances prefix_ and write_prefix() saves that many rows; written_
 * follows what was saved, and the two notes are worded from these counts.
 */
#include "run/keeper/ResultsTable.h"

#include <algorithm>

#include "data/ResultRows.h"

ResultsTable::ResultsTable(std::string file_name, int first_year, int years, bool writes,
                           bool bootstrap)
    : file_name_(std::move(file_name)),
      first_year_(first_year),
      writes_(writes),
      bootstrap_(bootstrap),
      results_(static_cast<std::size_t>(years)),
      done_(static_cast<std::size_t>(years)) {}

void ResultsTable::year_done(int k, const ResultRow& row) {
  results_[static_cast<std::size_t>(k)] = row;
  done_[static_cast<std::size_t>(k)] = true;
  const int before = prefix_;
  // If years finish in the order 0, 2, 1, prefix_ goes 1, 1, 3: year 2 waits in results_ until
  // year 1 closes the gap.
  while (prefix_ < static_cast<int>(results_.size()) && done_[static_cast<std::size_t>(prefix_)])
    ++prefix_;
  if (prefix_ > before) write_prefix();
}

void ResultsTable::finish() {
  // As written_ starts at -1, a run of no years still differs from size 0 and gets its table
  // written.
  if (written_ != static_cast<int>(results_.size())) write_prefix();
}

void ResultsTable::write_prefix() {
  if (!writes_ || bootstrap_) return;
  save_result_rows(file_name_, std::span(results_).first(static_cast<std::size_t>(prefix_)));
  // Set only after the save has returned, so a save that throws leaves the earlier count standing.
  written_ = prefix_;
}

std::string ResultsTable::saved_note() const {
  // The writing process knows what reached the disk; the others know the years done, which
  // process 0 writes as each ends.
  const int saved = writes_ && !bootstrap_ ? std::max(written_, 0) : prefix_;
  // With nothing saved this span would end before it starts; the check below returns before it is
  // used.
  const std::string span = saved == 1 ? "year " + std::to_string(first_year_)
                                      : "years " + std::to_string(first_year_) + " to " +
                                            std::to_string(first_year_ + saved - 1);
  if (saved == 0) return "The run ended before its first year was done; no year was saved.";
  if (bootstrap_) return "The run ended early; the bootstrap files of " + span + " are complete.";
  return "The run ended early; " + file_name_ + " holds " + span + " (" + std::to_string(saved) +
         " of " + std::to_string(results_.size()) + ").";
}

std::string ResultsTable::saved_years() const {
  // The writing process may have fewer years on disk than in prefix_ when a save failed, so it
  // reports written_, with -1 taken as 0.
  const int saved = writes_ && !bootstrap_ ? std::max(written_, 0) : prefix_;
  if (saved == 0) return "no year is saved yet";
  const std::string span = saved == 1 ? "year " + std::to_string(first_year_)
                                      : "years " + std::to_string(first_year_) + " to " +
                                            std::to_string(first_year_ + saved - 1);
  return file_name_ + " holds " + span + " (" + std::to_string(saved) + " of " +
         std::to_string(results_.size()) + ")";
}
