// Times the check of every table of a run before its first year, in a process group: the tables
// of the years FIRST..LAST of a data folder, read, checked and agreed on exactly as the estimator
// does it. Prints the wall time of the slowest process (the group waits for it). Not a test.
//
//   mpiexec -n P earndecomp-preflight-timer DIR/ GENDER FIRST LAST [REPEAT]
#include <mpi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "data/DomainRules.h"
#include "data/SurveyTable.h"
#include "foundation/MpiSession.h"
#include "run/preflight/Preflight.h"

int main(int argc, char** argv) {
  MpiSession mpi(&argc, &argv);
  if (argc < 5) {
    if (mpi.rank() == 0) std::cerr << "usage: " << argv[0] << " DIR/ GENDER FIRST LAST [REPEAT]\n";
    return 2;
  }
  const std::string dir = argv[1];
  const int gender = std::atoi(argv[2]);
  const int first = std::atoi(argv[3]);
  const int last = std::atoi(argv[4]);
  const int repeat = argc > 5 ? std::atoi(argv[5]) : 3;
  std::vector<std::string> paths;
  for (int year = first; year <= last; ++year) {
    paths.push_back(dir + survey::input_table_name(year, gender));
  }
  double best = 1e300;
  for (int r = 0; r < repeat; ++r) {
    std::ostringstream messages;
    MPI_Barrier(MPI_COMM_WORLD);
    const double start = MPI_Wtime();
    const PreflightResult result = preflight(paths, RuleOptions{}, "", MPI_COMM_WORLD, messages);
    const double mine = MPI_Wtime() - start;
    double slowest = 0;
    MPI_Allreduce(&mine, &slowest, 1, MPI_DOUBLE, MPI_MAX, MPI_COMM_WORLD);
    if (!result.ok) {
      if (mpi.rank() == 0) std::cerr << messages.str();
      return 1;
    }
    best = std::min(best, slowest);
  }
  if (mpi.rank() == 0) {
    std::printf("processes %d  tables %zu  pre-flight %.3f s (fastest of %d)\n", mpi.size(),
                paths.size(), best, repeat);
  }
  return 0;
}
