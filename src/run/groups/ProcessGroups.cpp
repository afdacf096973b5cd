#include "run/groups/ProcessGroups.h"

#include <chrono>
#include <thread>

ProcessGroups::ProcessGroups(int world_rank, int world_size, int group_size)
    : world_rank_(world_rank), world_size_(world_size) {
  MPI_Comm comm = MPI_COMM_NULL;
  MPI_Comm_split(MPI_COMM_WORLD, world_rank / group_size, world_rank, &comm);
  group_.comm = comm;
  MPI_Comm_rank(comm, &group_.rank);
  MPI_Comm_size(comm, &group_.size);
}

ProcessGroups::~ProcessGroups() {
  if (group_.comm != MPI_COMM_NULL) MPI_Comm_free(&group_.comm);
}

void wait_for_every_process(MPI_Comm comm) {
  MPI_Request arrived = MPI_REQUEST_NULL;
  MPI_Ibarrier(comm, &arrived);
  int done = 0;
  for (;;) {
    MPI_Test(&arrived, &done, MPI_STATUS_IGNORE);
    if (done) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}
