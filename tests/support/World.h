#pragma once
// The process group a test binary runs in (under mpiexec -n 1..4).
#include <mpi.h>

#include "foundation/Exchange.h"

inline ProcessGroup world() {
  ProcessGroup g;
  MPI_Comm_rank(MPI_COMM_WORLD, &g.rank);
  MPI_Comm_size(MPI_COMM_WORLD, &g.size);
  return g;
}
