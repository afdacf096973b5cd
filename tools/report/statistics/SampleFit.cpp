/*
 * Joins the report's years with the first run record that holds a sample for them, giving one row
 * for the year's side and, if recorded, one for the base side.
 */
#include "report/statistics/SampleFit.h"

#include <cmath>

std::vector<SampleFitRow> sample_fit_rows(const std::vector<YearReport>& report,
                                          const std::vector<RunRecord>& records) {
  std::vector<SampleFitRow> rows;
  for (const YearReport& year : report) {
    const RecordYear* entry = nullptr;
    for (const RunRecord& record : records) {
      const auto found = record.years.find(year.year);
      // A record that has the year but no sample is passed over, so a later one can still supply
      // it.
      if (found != record.years.end() && found->second.sample_year) {
        entry = &found->second;
        break;
      }
    }
    if (entry == nullptr) continue;
    const double nan = std::nan("");
    rows.push_back({year.year, false, *entry->sample_year,
                    year.has_point ? year.quantities[kR1].estimate : nan});
    if (entry->sample_base) {
      rows.push_back({year.year, true, *entry->sample_base,
                      year.has_point ? year.quantities[kR5].estimate : nan});
    }
  }
  return rows;
}
