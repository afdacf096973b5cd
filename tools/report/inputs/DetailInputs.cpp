/*
 * Reads detail tables into one structure per year, splitting each row into its wage-structure and
 * composition halves. The rows are taken in file order, with an optional point estimate first and
 * the replications after it, and a row that breaks the year or the numbering ends the reading with
 * an InputError.
 */
#include "report/inputs/DetailInputs.h"

#include "data/DetailFiles.h"
#include "data/InputError.h"
#include "data/LoadData.h"
#include "report/inputs/ReportInputs.h"

namespace {

constexpr int kLeadingColumns = 2;  // year, replication

// The caller must have checked the table's width, since the columns first to first + count - 1 are
// read unchecked here.
std::vector<double> row_part(const Matrix& table, int row, int first, std::size_t count) {
  std::vector<double> v(count);
  for (std::size_t g = 0; g < count; ++g) v[g] = table(row, first + static_cast<int>(g));
  return v;
}

}  // namespace

// These nine names must stay in the order of the file's columns, because contributions are matched
// to groups by position.
std::vector<std::string> default_detail_groups() {
  return {"constant", "education", "experience",    "education_x_experience",
          "married",  "non_white", "column3_group", "region",
          "selection"};
}

DetailYear detail_from_table(const Matrix& table, int year, std::size_t groups,
                             const std::string& source) {
  // Nine groups make 2 + 2 * 9 = 20 columns: wage structure in 2 to 10, composition in 11 to 19,
  // counted from 0.
  const int columns = kLeadingColumns + 2 * static_cast<int>(groups);
  if (table.rows() > 0 && table.cols() != columns) {
    throw InputError(source + ": expected " + std::to_string(columns) +
                     " columns (year, replication, " + std::to_string(groups) +
                     " wage-structure and " + std::to_string(groups) +
                     " composition contributions), found " + std::to_string(table.cols()));
  }
  DetailYear d;
  d.year = year;
  d.file = source;
  for (int r = 0; r < table.rows(); ++r) {
    if (table(r, 0) != year) {
      throw InputError(source + ": row " + std::to_string(r + 1) + " is not of the year " +
                       std::to_string(year));
    }
    // The point estimate comes first when it is there (a run in process groups may write the
    // bootstrap replications before it).
    const double replication = table(r, 1);
    const bool point = r == 0 && replication == 0;
    // Replications must run 1, 2, 3 without a gap. Counting the stored draws rather than the rows
    // keeps the point estimate from shifting the number: after two draws the next row must say 3.
    // A 0 below the first row is refused as well.
    if (!point && replication != static_cast<double>(d.draws_wage.size() + 1)) {
      throw InputError(source + ": row " + std::to_string(r + 1) +
                       " does not hold the next replication");
    }
    std::vector<double> wage = row_part(table, r, kLeadingColumns, groups);
    std::vector<double> composition =
        row_part(table, r, kLeadingColumns + static_cast<int>(groups), groups);
    if (point) {
      d.has_point = true;
      d.point_wage = std::move(wage);
      d.point_composition = std::move(composition);
    } else {
      // Both lists grow together, so the same index gives the two halves of one replication.
      d.draws_wage.push_back(std::move(wage));
      d.draws_composition.push_back(std::move(composition));
    }
  }
  return d;
}

std::vector<std::pair<int, std::string>> find_detail_files(const std::string& dir, int gender) {
  return files_by_year(
      dir, [gender](const std::string& name) { return survey::detail_file_year(name, gender); });
}

std::vector<DetailYear> read_detail_files(const std::vector<std::pair<int, std::string>>& files,
                                          std::size_t groups) {
  std::vector<DetailYear> years;
  for (const auto& [year, path] : files) {
    LoadData loader;
    years.push_back(detail_from_table(loader.LoadTxt(path), year, groups, path));
  }
  return years;
}
