#pragma once
// The part of the import's summary that looks at the values themselves: per table the spread of
// the working rows' hourly wage and weekly hours (median, 99th percentile, maximum), and
// warnings on what looks like a survey code left unrecoded (one value repeated at the top of a
// variable's range, wages a hundred times the median) or a drop reason that takes a large share
// of a table's rows.
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace importer {

struct OutputTable;
struct Mapping;

// Median, 99th percentile and maximum of one column over a table's working rows; percentiles by
// nearest rank (the value at rank ceil(p n) of the sorted values).
struct ValueSpread {
  long count = 0;
  double median = 0.0;
  double p99 = 0.0;
  double max = 0.0;
  long at_max = 0;  // rows holding the maximum
};

struct TableDistribution {
  ValueSpread wage;
  ValueSpread hours;
  ValueSpread earnings;
  long wage_outliers = 0;  // working rows with a wage above kOutlierFactor x the median
};

inline constexpr double kOutlierFactor = 100.0;
inline constexpr double kLargeDropShare = 0.05;

// The distribution of a table's working rows, from the table's text as written (its count line
// first, then one line per row).
TableDistribution describe_table(std::string_view text);

// What print_distribution needs besides the table.
struct DistributionContext {
  const Mapping* mapping = nullptr;
  const std::vector<std::string>* reasons = nullptr;  // drop reasons, by index
  std::vector<bool> filter_reasons;                   // reasons that are [source] keep filters
};

// One indented line of the spread after the table's summary line, and the warnings.
void print_distribution(const OutputTable& table, const DistributionContext& context,
                        std::ostream& out, std::ostream& warnings);

}  // namespace importer
