#pragma once
// Hands out the items of a run's work list (replications, or whole years) to the groups as they
// become free: a shared counter in a one-sided window on world process 0, which each group's
// process 0 increments with an atomic fetch-and-add; the number it fetched is then broadcast to
// the rest of its group. A slow group thus takes fewer items and holds nobody back.
//
// Across hosts the fetch-and-add is carried by messages that the counter's process answers only
// when it is inside the message-passing library, which world process 0 is not while it computes
// a replication of its own. Each group therefore asks for its next item as soon as it starts on
// the current one, so that the answer is there when the current item is done.
#include <mpi.h>

#include <cstdint>

#include "run/groups/ProcessGroups.h"

class WorkQueue {
 public:
  // A queue of items 0 .. item_count - 1. Collective over the world.
  WorkQueue(const ProcessGroups& groups, std::int64_t item_count);
  // Collective over the world; every process must have had next() return -1.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // The next item for this group, or -1 when every item has been handed out. Collective over
  // the group; every process of the group gets the same item.
  std::int64_t next();

 private:
  void ask();

  const ProcessGroups& groups_;
  std::int64_t item_count_;
  MPI_Win window_ = MPI_WIN_NULL;
  std::int64_t* counter_ = nullptr;  // the shared counter, on world process 0 only
  MPI_Request asked_ = MPI_REQUEST_NULL;
  std::int64_t answer_ = 0;
  bool exhausted_ = false;
};
