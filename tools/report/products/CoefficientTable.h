#pragma once
// The wage equation for an appendix: the point estimate's second-step coefficients of both
// sides (the survey year's table and the base year's), by regressor in the order of the design
// row, with bootstrap standard errors from the replications' coefficient files; and a summary of
// the threshold logits of the first step (per threshold: the rows below it, the iterations and
// the outcome). The coefficients, names and fits come from the run record (format 3).
//
// Failures: InputError naming the file when a coefficient file is not a table of the record's
// regressors for its year.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/inputs/RunRecord.h"
#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

struct CoefficientSummary {
  std::string regressor;
  Summary year;  // the survey year's side
  Summary base;  // the base year's side
};

struct YearEquation {
  int year = 0;
  std::vector<CoefficientSummary> coefficients;
  std::vector<RecordFit> fits_year;
  std::vector<RecordFit> fits_base;
  std::string file;  // the coefficient file read; empty without one
};

// The replications' coefficients of one year: rows [year, year side..., base side...] of the
// file, at most `limit` of them (the replications the bootstrap file holds).
std::vector<std::vector<double>> read_coefficient_file(const std::string& path, int year,
                                                       std::size_t regressors, std::size_t limit);

// The equations of the report's years that a record describes. `files` are the coefficient
// files (year, path) found; a year without one gets no standard errors.
std::vector<YearEquation> year_equations(const std::vector<YearReport>& report,
                                         const std::vector<RunRecord>& records,
                                         const std::vector<std::pair<int, std::string>>& files);

// The coefficient files of the sources: those the records list, else the files named
// survey::coefficient_file_name beside each bootstrap file, where they exist.
std::vector<std::pair<int, std::string>> find_coefficient_files(
    const std::vector<RunRecord>& records,
    const std::vector<std::pair<int, std::string>>& bootstrap_files, std::optional<int> gender);

// The tidy table (wage_equation_<gender>.csv): year,side,position,regressor,estimate,se,
// replications,gender,base_year, every year and both sides, and the note of an unfinished run.
Table equations_rows(const std::vector<YearEquation>& years, const RunDescription& run);

// The files of one year: the coefficients, then the threshold logits (wage_equation_<gender>.md
// and .tex).
Document equation_document(const YearEquation& year, const RunDescription& run);
Document equation_tables(const YearEquation& year, const RunDescription& run);
