#pragma once
// The estimator's detail files (-detail 1; layout in data/DetailFiles.h): per year, the
// contribution of each covariate group to the wage-structure and composition components, of the
// point estimate and of each replication.
//
// Failures: IOException(path) when a file cannot be opened; InputError naming the file and the
// fault when a table does not have the layout of a detail file of its year.
#include <string>
#include <utility>
#include <vector>

#include "foundation/Matrix.h"

// The groups of the estimator's design row, in the column order of its detail files; a run record
// that names them takes precedence.
std::vector<std::string> default_detail_groups();

struct DetailYear {
  int year = 0;
  std::string file;
  bool has_point = false;  // a row of replication 0
  std::vector<double> point_wage, point_composition;
  std::vector<std::vector<double>> draws_wage, draws_composition;  // bootstrap replications
};

// The rows of a detail file of `year` with `groups` covariate groups.
DetailYear detail_from_table(const Matrix& table, int year, std::size_t groups,
                             const std::string& source);

// The detail files of the gender in the folder as (year, path), sorted by year; none is no fault.
std::vector<std::pair<int, std::string>> find_detail_files(const std::string& dir, int gender);

std::vector<DetailYear> read_detail_files(const std::vector<std::pair<int, std::string>>& files,
                                          std::size_t groups);
