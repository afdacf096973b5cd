/*
 * Writes the report as one comma-separated string, a line per year and quantity. Each line is
 * built by appending fields in the header's order, so a column added to the header needs its field
 * at the same place in the loop. Whether there is a note column is settled once for the whole
 * report, which keeps every line as long as the header.
 */
#include "report/products/CsvWriter.h"

#include <charconv>
#include <cmath>

#include "report/formats/ValueText.h"
#include "report/statistics/ReportCautions.h"

std::string csv_number(double value) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return non_finite_text(value);
  // The longest shortest-form double has 24 characters (-2.2250738585072014e-308), so the
  // conversion cannot run out of room. It writes no terminating zero, hence the string ends at
  // end.ptr.
  char buffer[32];
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

std::string report_csv(const std::vector<YearReport>& report, const RunDescription& run) {
  std::string csv =
      "year,quantity,estimate,se,ci_low,ci_high,replications,gender,base_year,interval,"
      "flagged,bias,bias_ratio,bias_marked,unreliable";
  // The note column is there only when something is withheld or provisional, so that the files
  // of ordinary runs keep their fifteen columns and a script fed a marked one notices.
  const bool noted = any_row_note(report, run);
  csv += noted ? ",note\n" : "\n";
  const std::string gender = run.gender ? std::to_string(*run.gender) : "";
  const std::string base_year = run.base_year ? std::to_string(*run.base_year) : "";
  const bool recorded = !run.records.empty();
  for (const YearReport& year : report) {
    for (int q = 0; q < kQuantityCount; ++q) {
      const Summary& s = year.quantities[q];
      csv += std::to_string(year.year);
      csv += ',';
      csv += quantity_name(q);
      csv += ',';
      // csv_number turns nan into an empty field, which would read as undefined; an estimate that
      // counts as reported is spelled out instead.
      csv +=
          std::isnan(s.estimate) && estimate_is_reported(year, q) ? "nan" : csv_number(s.estimate);
      for (double v : {s.se, s.ci_low, s.ci_high}) {
        csv += ',';
        csv += csv_number(v);
      }
      csv += ',';
      // A negative count stands for no bootstrap and leaves this field and the interval's empty.
      if (s.replications >= 0) csv += std::to_string(s.replications);
      csv += ',' + gender + ',' + base_year + ',';
      if (s.replications >= 0) csv += interval_name(run.interval);
      csv += ',';
      if (recorded) csv += year.flagged ? '1' : '0';
      csv += ',' + csv_number(s.bias) + ',' + csv_number(s.bias_ratio) + ',';
      if (!std::isnan(s.bias_ratio)) csv += s.bias_marked() ? '1' : '0';
      csv += ',';
      csv += unreliable_quantity(q) ? '1' : '0';
      if (noted) csv += ',' + row_note(year, q, run);
      csv += '\n';
    }
  }
  return csv;
}
