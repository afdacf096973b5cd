/*
 * Pairs the coefficients in a run record with the spread of the same coefficients over the
 * replications. year_equations looks up each report year in the records, reads its coefficient
 * file, then has coefficient_summary condense one column at a time for either side. Years without
 * recorded regressors yield no equation, so the result can be shorter than the report.
 */
#include "report/statistics/WageEquation.h"

#include <cmath>

#include "report/inputs/CoefficientInputs.h"

namespace {

const RecordYear* record_year(const std::vector<RunRecord>& records, int year) {
  for (const RunRecord& record : records) {
    const auto found = record.years.find(year);
    if (found != record.years.end() && !found->second.regressors.empty()) return &found->second;
  }
  return nullptr;
}

Summary coefficient_summary(double point, const std::vector<std::vector<double>>& draws,
                            std::size_t column, const std::optional<ReplicateFormula>& replicate) {
  if (draws.empty()) return point_only(point);
  std::vector<double> values;
  // The index is unchecked: year_equations asks for columns up to 2d, so a row needs 1 + 2d
  // values.
  for (const std::vector<double>& row : draws) values.push_back(row[column]);
  Summary s =
      replicate ? summarise_replicates(values, point, *replicate) : summarise_draws(values, point);
  // The table gives standard errors only: an interval of each of 80 coefficients says little.
  s.ci_low = s.ci_high = std::nan("");
  return s;
}

}  // namespace

std::vector<YearEquation> year_equations(const std::vector<YearReport>& report,
                                         const std::vector<RunRecord>& records,
                                         const std::vector<std::pair<int, std::string>>& files,
                                         const std::optional<ReplicateFormula>& replicate) {
  std::vector<YearEquation> out;
  for (const YearReport& year : report) {
    const RecordYear* entry = record_year(records, year.year);
    if (entry == nullptr) continue;
    YearEquation eq;
    eq.year = year.year;
    eq.fits_year = entry->fits_year;
    eq.fits_base = entry->fits_base;
    const std::size_t d = entry->regressors.size();
    std::vector<std::vector<double>> draws;
    for (const auto& [file_year, path] : files) {
      if (file_year != year.year) continue;
      // Reads no more replications than the report itself counted for the year; -1 cast to size_t
      // is the largest value and so means no limit.
      const std::size_t limit = year.has_bootstrap
                                    ? static_cast<std::size_t>(year.replications_read)
                                    : static_cast<std::size_t>(-1);
      // With several files for one year, the last replaces both the draws and the name.
      draws = read_coefficient_file(path, year.year, d, limit);
      eq.file = path;
    }
    const double nan = std::nan("");
    for (std::size_t j = 0; j < d; ++j) {
      const double b_year = j < entry->coefficients_year.size() ? entry->coefficients_year[j] : nan;
      const double b_base = j < entry->coefficients_base.size() ? entry->coefficients_base[j] : nan;
      // Column 0 is skipped, then come d values of the year's side and d of the base side: with d
      // = 3 and j = 1, columns 2 and 5.
      eq.coefficients.push_back({entry->regressors[j],
                                 coefficient_summary(b_year, draws, 1 + j, replicate),
                                 coefficient_summary(b_base, draws, 1 + d + j, replicate)});
    }
    out.push_back(std::move(eq));
  }
  return out;
}
