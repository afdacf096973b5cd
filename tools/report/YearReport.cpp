/*
 * Joins point levels and bootstrap draws by year and turns them into one summary per quantity.
 * build_report gathers pointers to both sources in an ordered map and hands each pair to
 * report_year. That function decomposes every replication before summarising, so the statistics
 * describe the decomposed quantities and not the levels.
 */
#include "YearReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace {

bool all_finite(const Levels& levels) {
  return std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); });
}

// With no draws, point must be set, since fitted is then read unchecked; build_report ensures it,
// as a year enters its map only from one of the two lists.
YearReport report_year(int year, const YearLevels* point, const BootstrapYear* draws) {
  YearReport report;
  report.year = year;
  std::optional<Quantities> fitted;
  if (point != nullptr) fitted = decompose(point->levels);
  if (draws == nullptr) {
    for (int q = 0; q < kQuantityCount; ++q) report.quantities[q] = point_only((*fitted)[q]);
    return report;
  }
  report.has_bootstrap = true;
  report.replications_read = static_cast<int>(draws->replications.size());
  std::vector<Quantities> kept;
  for (const Levels& levels : draws->replications) {
    if (all_finite(levels)) {
      kept.push_back(decompose(levels));
    } else {
      ++report.replications_left_out;
    }
  }
  std::vector<double> column(kept.size());
  for (int q = 0; q < kQuantityCount; ++q) {
    for (std::size_t k = 0; k < kept.size(); ++k) column[k] = kept[k][q];
    // Stays empty for a year known only from the bootstrap.
    std::optional<double> estimate;
    if (fitted) estimate = (*fitted)[q];
    report.quantities[q] = summarise_draws(column, estimate);
  }
  return report;
}

}  // namespace

std::vector<YearReport> build_report(const std::vector<YearLevels>& results,
                                     const std::vector<BootstrapYear>& bootstrap) {
  std::map<int, std::pair<const YearLevels*, const BootstrapYear*>> years;
  // The map holds addresses of the caller's elements, and a repeated year keeps its last row.
  for (const YearLevels& row : results) years[row.year].first = &row;
  for (const BootstrapYear& year : bootstrap) years[year.year].second = &year;
  std::vector<YearReport> report;
  for (const auto& [year, sources] : years) {
    report.push_back(report_year(year, sources.first, sources.second));
  }
  return report;
}
