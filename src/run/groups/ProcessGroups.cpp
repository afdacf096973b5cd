/*
 * Builds this process's group communicator and owns it until destruction, which must come before
 * MPI_Finalize.
 */
#include "run/groups/ProcessGroups.h"

ProcessGroups::ProcessGroups(int world_rank, int world_size, int group_size)
    : world_rank_(world_rank), world_size_(world_size) {
  MPI_Comm comm = MPI_COMM_NULL;
  // With group_size 4, world rank 6 gets colour 1 and group rank 2.
  MPI_Comm_split(MPI_COMM_WORLD, world_rank / group_size, world_rank, &comm);
  group_.comm = comm;
  MPI_Comm_rank(comm, &group_.rank);
  MPI_Comm_size(comm, &group_.size);
}

ProcessGroups::~ProcessGroups() {
  if (group_.comm != MPI_COMM_NULL) MPI_Comm_free(&group_.comm);
}
