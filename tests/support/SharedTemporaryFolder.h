#pragma once
// A temporary folder for every process of the world: process 0 makes it (TemporaryFolder) and
// tells the others its path, so that groups of different sizes running side by side never share
// one; it is removed, by process 0, once every process is done with it.
#include <mpi.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <string>

#include "support/TemporaryFolder.h"

class SharedTemporaryFolder {
 public:
  explicit SharedTemporaryFolder(const std::string& prefix) {
    int rank = 0;
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    std::string path;
    if (rank == 0) {
      try {
        own_.emplace(prefix);
      } catch (const std::exception&) {
        MPI_Abort(MPI_COMM_WORLD, 1);
      }
      path = own_->path().string();
    }
    int length = static_cast<int>(path.size());
    MPI_Bcast(&length, 1, MPI_INT, 0, MPI_COMM_WORLD);
    path.resize(static_cast<std::size_t>(length));
    MPI_Bcast(path.data(), length, MPI_CHAR, 0, MPI_COMM_WORLD);
    path_ = path;
  }
  // Every process has finished with the folder before process 0 removes it.
  ~SharedTemporaryFolder() { MPI_Barrier(MPI_COMM_WORLD); }
  SharedTemporaryFolder(const SharedTemporaryFolder&) = delete;
  SharedTemporaryFolder& operator=(const SharedTemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::optional<TemporaryFolder> own_;
  std::filesystem::path path_;
};
