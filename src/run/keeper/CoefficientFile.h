#pragma once
// The wage coefficients of every bootstrap replication, one file per year beside the bootstrap
// file (survey::coefficient_file_name): one row per replication in the bootstrap file's order,
// [year, the year side's second-step coefficients, the base side's], in the system's text table
// format. The report takes the coefficients' bootstrap standard errors from them.
//
// World process 0 keeps the rows and rewrites a year's file, whole and crash-safely, after each
// rewrite of the bootstrap file and before the run record counts the new replications: the file
// always holds at least the replications the record counts, so a resumed run keeps the first
// ones it counts and rewrites the file as an uninterrupted run would (values in %.15g read back
// and written again give the same text).
#include <string>
#include <vector>

#include "run/analysis/Replication.h"
#include "run/settings/RunSettings.h"

class CoefficientFiles {
 public:
  explicit CoefficientFiles(const RunSettings& settings);

  // Takes over, of year start_year + k, the first kept[k] rows of the file an earlier run left.
  // Raises InputError naming the file when it holds fewer rows, or is not such a table.
  void resume(const std::vector<int>& kept);

  // Appends the replications' coefficients to the year's rows and rewrites its file. Raises
  // UnwritableOutput when the file cannot be written.
  void add(int year, const std::vector<Replication>& added);

  // The file of the year, as a name relative to the output folder.
  std::string name(int year) const;

 private:
  RunSettings settings_;
  std::vector<std::vector<std::vector<double>>> rows_;  // per year index, per replication
};
