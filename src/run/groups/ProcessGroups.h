#pragma once
// The launched processes split into groups of equal size. Each group has its own communicator,
// on which its partial-sum exchanges run exactly as those of a whole run of that many processes;
// the groups meet only when work is handed out and results are collected (WorkQueue.h).
#include <mpi.h>

#include "foundation/Exchange.h"

class ProcessGroups {
 public:
  // Splits the world into world_size / group_size groups of consecutive world ranks: world
  // ranks g*P .. g*P + P - 1 form group g, in rank order. Collective over the world. The
  // caller has checked that group_size divides the world size.
  ProcessGroups(int world_rank, int world_size, int group_size);
  ~ProcessGroups();
  ProcessGroups(const ProcessGroups&) = delete;
  ProcessGroups& operator=(const ProcessGroups&) = delete;

  int world_rank() const { return world_rank_; }
  int world_size() const { return world_size_; }
  int group_count() const { return world_size_ / group_.size; }
  int group_index() const { return world_rank_ / group_.size; }
  // This process's place in its group; the exchanges of Data, Estimation and Logit use it.
  const ProcessGroup& group() const { return group_; }
  bool leads_group() const { return group_.rank == 0; }

 private:
  int world_rank_ = 0;
  int world_size_ = 1;
  ProcessGroup group_;
};
