/*
 * Shares out item numbers through a counter in an MPI window, with one request kept in flight per
 * group. The constructor zeroes the counter before any group leader opens its lock; next() then
 * waits for the earlier answer, sends the following request and broadcasts the item within the
 * group. The destructor closes the leaders' locks before the window is freed.
 */
#include "run/groups/WorkQueue.h"

#include <iostream>

WorkQueue::WorkQueue(const ProcessGroups& groups, std::int64_t item_count)
    : groups_(groups), item_count_(item_count) {
  const bool host = groups.world_rank() == 0;
  // A library without a one-sided transport between the hosts (Open MPI's default choice over
  // plain TCP) cannot make the window; say how to ask for one instead of a bare MPI error.
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_RETURN);
  const int made = MPI_Win_allocate(host ? sizeof(std::int64_t) : 0, sizeof(std::int64_t),
                                    MPI_INFO_NULL, MPI_COMM_WORLD, &counter_, &window_);
  MPI_Comm_set_errhandler(MPI_COMM_WORLD, MPI_ERRORS_ARE_FATAL);
  if (made != MPI_SUCCESS) {
    std::cerr << "Error: the work counter of the process groups needs a one-sided window, which "
                 "the message-passing library could not make between these processes (over TCP "
                 "with Open MPI, launch with --mca osc pt2pt)\n"
              << std::flush;
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  if (host) {
    MPI_Win_lock(MPI_LOCK_EXCLUSIVE, 0, 0, window_);
    *counter_ = 0;
    MPI_Win_unlock(0, window_);
  }
  // No leader may add to the counter before its zero is in place.
  MPI_Barrier(MPI_COMM_WORLD);
  if (groups.leads_group()) MPI_Win_lock_all(0, window_);
}

WorkQueue::~WorkQueue() {
  if (groups_.leads_group()) {
    if (asked_ != MPI_REQUEST_NULL) MPI_Wait(&asked_, MPI_STATUS_IGNORE);
    MPI_Win_unlock_all(window_);
  }
  MPI_Win_free(&window_);
}

void WorkQueue::ask() {
  // Static, because MPI reads this buffer until the request completes, after ask() has returned.
  static const std::int64_t one = 1;
  MPI_Rget_accumulate(&one, 1, MPI_INT64_T, &answer_, 1, MPI_INT64_T, 0, 0, 1, MPI_INT64_T, MPI_SUM,
                      window_, &asked_);
}

std::int64_t WorkQueue::next() {
  std::int64_t item = -1;
  if (groups_.leads_group() && !exhausted_) {
    // True on the first call only; later calls find the request their predecessor sent.
    if (asked_ == MPI_REQUEST_NULL) ask();
    MPI_Wait(&asked_, MPI_STATUS_IGNORE);
    item = answer_;
    if (item < item_count_) {
      ask();
    } else {
      item = -1;
      // Later calls leave the counter alone but still join the broadcast, with -1.
      exhausted_ = true;
    }
  }
  ProcessGroup group = groups_.group();
  MPI_Bcast(&item, 1, MPI_INT64_T, 0, group.comm);
  return item;
}
