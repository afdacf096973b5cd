#pragma once
// Carries finished work items from the process 0 of each group to world process 0, which prints
// and writes them in the run's order. A message holds the item's number in the work list, its
// result row, the line its group's process 0 would have printed, and a block of further bytes
// (how the replication's fits went) that only the two ends interpret.
#include <mpi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run/analysis/Replication.h"

struct FinishedItem {
  std::int64_t item = 0;
  ResultRow row{};
  std::string line;
  std::string details;
};

// The bytes of an item on the wire, and back. Raises RuntimeException on a message that is not
// a whole item.
std::vector<char> pack(const FinishedItem& finished);
FinishedItem unpack(const std::vector<char>& bytes);

class ResultPost {
 public:
  ResultPost() = default;
  // Waits until every item sent has left this process.
  ~ResultPost();
  ResultPost(const ResultPost&) = delete;
  ResultPost& operator=(const ResultPost&) = delete;

  // Sends to world process 0 without waiting for it to take the item; a process sends at
  // most one item at a time, waiting for the previous one first.
  void send(const FinishedItem& finished);

  // World process 0: an item that has arrived, if any (never waits)...
  static std::optional<FinishedItem> poll();
  // ...and the next item to arrive (waits).
  static FinishedItem receive();

 private:
  std::vector<char> buffer_;
  MPI_Request sending_ = MPI_REQUEST_NULL;
};
