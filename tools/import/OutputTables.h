#pragma once
// The output tables, one per survey year and gender, filled row by row in input order: each kept
// row is numbered within its table, written out in the table format and spilled to disk, and
// the facts the summary reports are counted as the rows pass.
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "RowMapper.h"
#include "SummaryWarnings.h"
#include "TableSpill.h"
#include "data/DomainRules.h"

namespace importer {

struct TableStats {
  long read = 0;
  long kept = 0;
  std::vector<long> dropped;  // by drop reason
  SampleFacts facts;          // of the kept rows, as the estimator's table check gathers them
  std::vector<long> warned;   // kept rows that break each rule of RowMapper::rules(), by rule
};

struct OutputTable {
  int year = 0;
  int gender = 0;
  TableStats stats;
  TableDistribution distribution;  // formed when the table is written
  std::unique_ptr<TableSpill> rows;
};

class OutputTables {
 public:
  // Spills go to `folder`; each row has `columns` values of RowOutcome::row (20, or 21 with the
  // weight), followed by its `design_columns` values of RowOutcome::design.
  OutputTables(std::string folder, int columns, std::size_t reason_count, int design_columns = 0);

  void add(const RowOutcome& outcome);

  int columns() const { return columns_ + design_columns_; }

  // The tables in order of gender, then year.
  std::vector<OutputTable*> tables();

 private:
  OutputTable& table(int year, int gender);

  std::string folder_;
  int columns_;
  std::size_t reason_count_;
  int design_columns_;
  std::vector<double> wide_row_;  // a row with its design values, when there are any
  std::string wide_line_;
  std::map<std::pair<int, int>, OutputTable> tables_;  // by (gender, year)
  OutputTable* last_ = nullptr;
};

// One row in the table format: every value in the shortest form that reads back exactly,
// followed by a tab, and a newline at the end.
std::string format_row(const double* values, int count);

// The same into `out`, which holds at least count x (kMaxNumberLength + 1) + 1 characters;
// returns the length.
inline constexpr int kMaxNumberLength = 24;  // "-1.2345678901234567e-308"
std::size_t format_row(const double* values, int count, char* out);

// Writes `value` as std::to_chars(out, out + kMaxNumberLength, value) does; returns the end.
char* write_shortest(char* out, double value);

}  // namespace importer
