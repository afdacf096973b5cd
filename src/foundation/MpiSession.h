#pragma once
// Owns the message-passing layer for the life of the program: initialised on construction,
// finalised on destruction. A path that must end the whole group at once (a fault on one process
// while the others may be waiting in an exchange) calls abort_group instead.
#include <mpi.h>

#include <cstdlib>

class MpiSession {
 public:
  // A process that holds its whole sample fits its threshold logits in threads of their own;
  // only the main thread ever exchanges messages.
  MpiSession(int* argc, char*** argv) {
    int provided = MPI_THREAD_SINGLE;
    MPI_Init_thread(argc, argv, MPI_THREAD_FUNNELED, &provided);
    MPI_Comm_size(MPI_COMM_WORLD, &size_);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  }
  ~MpiSession() { MPI_Finalize(); }
  MpiSession(const MpiSession&) = delete;
  MpiSession& operator=(const MpiSession&) = delete;

  int rank() const { return rank_; }
  int size() const { return size_; }

  // Ends every process of the group with `status`.
  [[noreturn]] static void abort_group(int status) {
    MPI_Abort(MPI_COMM_WORLD, status);
    std::_Exit(status);
  }

 private:
  int rank_ = 0;
  int size_ = 1;
};
