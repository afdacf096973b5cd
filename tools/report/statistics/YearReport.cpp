/*
 * Turns the levels of each year into decomposed quantities with their bootstrap summaries.
 * build_report collects the years of both inputs in a sorted map, and report_year then decomposes
 * the point levels and each finite replication, and summarises the replications quantity by
 * quantity. The base year's changes are overwritten last. The small queries at the end serve the
 * writers.
 */
#include "report/statistics/YearReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>

namespace {

bool all_finite(const Levels& levels) {
  return std::all_of(levels.begin(), levels.end(), [](double v) { return std::isfinite(v); });
}

bool any_nan(const Levels& levels) {
  return std::any_of(levels.begin(), levels.end(), [](double v) { return std::isnan(v); });
}

// The base year against itself: no change, hence nothing to infer and no shares.
void zero_changes(YearReport& report) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  for (int q = kTotalChange; q <= kComposition; ++q) report.quantities[q] = point_only(0.0);
  report.quantities[kHoursDistribution] = point_only(0.0);
  for (int q = kParticipationShare; q <= kCompositionShare; ++q) {
    report.quantities[q] = point_only(kNaN);
  }
  // The draws go too, or the charts would show a spread around changes that are zero by
  // definition.
  for (int q = kTotalChange; q <= kCompositionShare; ++q) report.draws[q].clear();
}

YearReport report_year(int year, const YearLevels* point, const BootstrapYear* draws,
                       const ReportOptions& options) {
  YearReport report;
  report.year = year;
  report.is_base_year = options.base_year && *options.base_year == year;
  std::optional<Quantities> fitted;
  if (point != nullptr) fitted = decompose(point->levels, options.order);
  report.has_point = fitted.has_value();
  if (draws == nullptr) {
    // Dereferencing is sound because a year enters build_report's map through at least one source:
    // without draws there is a point.
    for (int q = 0; q < kQuantityCount; ++q) report.quantities[q] = point_only((*fitted)[q]);
  } else {
    report.has_bootstrap = true;
    report.replications_read = static_cast<int>(draws->replications.size());
    std::vector<Quantities> kept;
    for (const Levels& levels : draws->replications) {
      if (all_finite(levels)) {
        // Dropping the whole replication, not single quantities, keeps index k the same
        // replication in each column.
        kept.push_back(decompose(levels, options.order));
      } else if (any_nan(levels)) {
        // A replication with both a NaN and an infinity counts once, as NaN.
        ++report.left_out_nan;
      } else {
        ++report.left_out_inf;
      }
    }
    std::vector<double> column(kept.size());
    for (int q = 0; q < kQuantityCount; ++q) {
      for (std::size_t k = 0; k < kept.size(); ++k) column[k] = kept[k][q];
      std::optional<double> estimate;
      // Left empty when the results table lacks the year, which tells the summary that there is no
      // point estimate.
      if (fitted) estimate = (*fitted)[q];
      report.quantities[q] = options.replicate
                                 ? summarise_replicates(column, estimate, *options.replicate)
                                 : summarise_draws(column, estimate, options.interval);
      for (double v : column) {
        // Finite levels can still give an undefined share, when the total change is zero, so a
        // share may keep fewer draws than the levels do.
        if (std::isfinite(v)) report.draws[q].push_back(v);
      }
    }
  }
  // Must follow the summaries, since it replaces what they stored for the changes and shares.
  if (report.is_base_year) zero_changes(report);
  return report;
}

}  // namespace

std::vector<YearReport> build_report(const std::vector<YearLevels>& results,
                                     const std::vector<BootstrapYear>& bootstrap,
                                     const ReportOptions& options) {
  std::map<int, std::pair<const YearLevels*, const BootstrapYear*>> years;
  // The map holds pointers into the caller's vectors, used only during this call; if a year occurs
  // twice, the later row wins.
  for (const YearLevels& row : results) years[row.year].first = &row;
  for (const BootstrapYear& year : bootstrap) years[year.year].second = &year;
  std::vector<YearReport> report;
  for (const auto& [year, sources] : years) {
    report.push_back(report_year(year, sources.first, sources.second, options));
  }
  return report;
}

bool estimate_is_reported(const YearReport& year, int quantity) {
  const bool share = quantity >= kParticipationShare && quantity <= kCompositionShare;
  return year.has_point && !share;
}

bool any_bootstrap(const std::vector<YearReport>& report) {
  return std::any_of(report.begin(), report.end(),
                     [](const YearReport& year) { return year.has_bootstrap; });
}

bool any_flag(const std::vector<YearReport>& report) {
  return std::any_of(report.begin(), report.end(),
                     [](const YearReport& year) { return year.flagged; });
}
