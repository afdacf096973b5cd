#pragma once
// The report's inputs: the results table of a run without bootstrap (rows [year, r1, ..., r5]) and
// the per-year bootstrap files of one gender (one row [year, r1, ..., r5] per replication), all in
// the system's text table format and read with LoadData.
//
// Failures: IOException(name) when a file or the folder cannot be opened; InputError naming the
// file and the fault when a table breaks the rules of result rows (data/ResultRows.h): six
// columns, whole four-digit years, distinct in a results table and the file name's in a
// bootstrap file.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/Matrix.h"
#include "report/inputs/Levels.h"

struct YearLevels {
  int year;
  Levels levels;
};

struct BootstrapYear {
  int year;
  std::string file;  // the file it was read from
  std::vector<Levels> replications;
};

// The rows of a results table, sorted by year. `source` names the table in messages.
std::vector<YearLevels> levels_from_table(const Matrix& table, const std::string& source);

// The levels and replications in the report's units: each level times `scale` (the run's
// level_scale; 1 leaves them as they are).
void scale_levels(std::vector<YearLevels>& results, std::vector<BootstrapYear>& bootstrap,
                  double scale);

// Reads results_noboot_<g>_.txt (or any table of the same layout).
std::vector<YearLevels> read_results_table(const std::string& file_name);

// Replications of one year from the rows of its bootstrap file; every row's column 0 must hold
// `year`, the year in the file name.
BootstrapYear bootstrap_from_table(const Matrix& table, int year, const std::string& source);

// The regular files of the folder whose names `year_of` reads a year from, as (year, path), sorted
// by year. IOException when the folder cannot be read.
std::vector<std::pair<int, std::string>> files_by_year(
    const std::string& dir, const std::function<std::optional<int>(const std::string&)>& year_of);

// The bootstrap files of the gender in the folder as (year, path), sorted by year. IOException
// when the folder cannot be read, InputError when it holds none.
std::vector<std::pair<int, std::string>> find_bootstrap_files(const std::string& dir, int gender);

// Reads the files (year, path); InputError when a year has two files.
std::vector<BootstrapYear> read_bootstrap_files(
    const std::vector<std::pair<int, std::string>>& files);

// Every bootstrap file of the gender in the folder, sorted by year. InputError when there is none.
std::vector<BootstrapYear> read_bootstrap_dir(const std::string& dir, int gender);
