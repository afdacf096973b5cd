#pragma once
// The per-replication coefficient files of a bootstrap run (record/CoefficientFile.h writes them):
// finding and reading them.
//
// Failures: InputError naming the file when a coefficient file is not a table of the record's
// regressors for its year.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/inputs/RunRecord.h"

// The replications' coefficients of one year: rows [year, year side..., base side...] of the
// file, at most `limit` of them (the replications the bootstrap file holds).
std::vector<std::vector<double>> read_coefficient_file(const std::string& path, int year,
                                                       std::size_t regressors, std::size_t limit);

// The coefficient files of the sources: those the records list, else the files named
// survey::coefficient_file_name beside each bootstrap file, where they exist.
std::vector<std::pair<int, std::string>> find_coefficient_files(
    const std::vector<RunRecord>& records,
    const std::vector<std::pair<int, std::string>>& bootstrap_files, std::optional<int> gender);
