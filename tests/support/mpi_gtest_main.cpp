// Entry point of the process-group test binaries: every process runs every test, in the same order,
// so that the collective operations under test meet in their exchanges. Only process 0 prints the
// report; a failure on any process makes that process's exit status non-zero, which mpiexec passes
// on.
#include <gtest/gtest.h>
#include <mpi.h>

int main(int argc, char** argv) {
  MPI_Init(&argc, &argv);
  ::testing::InitGoogleTest(&argc, argv);
  int rank = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &rank);
  if (rank != 0) {
    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();
    delete listeners.Release(listeners.default_result_printer());
  }
  const int failed = RUN_ALL_TESTS();
  int any_failed = 0;
  // Collect the verdict of every process so that process 0 reports a failure seen elsewhere.
  MPI_Allreduce(&failed, &any_failed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
  if (rank == 0 && any_failed && !failed) {
    std::fprintf(stderr, "a test failed on another process\n");
  }
  MPI_Finalize();
  return any_failed ? 1 : 0;
}
