#pragma once
// What the importer tells its user about the tables it wrote: per year and gender the rows read,
// kept and dropped (by reason), the share working, K and M; warnings where the estimator would
// fail or fit a singular wage regression; and the estimator command that fits the tables.
#include <ostream>
#include <string>
#include <vector>

#include "OutputTables.h"
#include "SummaryWarnings.h"

namespace importer {

struct SummaryInput {
  std::vector<OutputTable*> tables;         // by gender, then year
  const std::vector<std::string>* reasons;  // drop reasons, by index
  std::vector<long> no_table;               // rows without a usable year or gender, by reason
  std::string out_dir;                      // as the estimator's -d wants it, ending in '/'
  bool weighted = false;
  int columns = 0;                        // of every table
  const DesignColumns* design = nullptr;  // the survey design's columns; none when null or empty
  DistributionContext distribution;
  // Tables of the earlier import in the output folder that this import does not write, removed
  // with the old set.
  std::vector<std::string> removed;
};

void print_summary(const SummaryInput& input, std::ostream& out, std::ostream& warnings);

// The largest weeks x weekly hours / 100 of a table, truncated: the estimator's K.
int hours_thresholds(const TableStats& stats);

}  // namespace importer
