/*
 * Builds the report text in memory, a header and then a line per year and quantity, with
 * csv_number turning non-finite values into empty fields.
 */
#include "CsvWriter.h"

#include <charconv>
#include <cmath>

std::string csv_number(double value) {
  if (!std::isfinite(value)) return "";
  char buffer[32];
  // Without a precision, to_chars gives the shortest exact form, ignores the locale and fits in 32
  // characters.
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

std::string report_csv(const std::vector<YearReport>& report) {
  std::string csv = "year,quantity,estimate,se,ci_low,ci_high,replications\n";
  for (const YearReport& year : report) {
    for (int q = 0; q < kQuantityCount; ++q) {
      const Summary& s = year.quantities[q];
      csv += std::to_string(year.year);
      csv += ',';
      csv += quantity_name(q);
      for (double v : {s.estimate, s.se, s.ci_low, s.ci_high}) {
        csv += ',';
        csv += csv_number(v);
      }
      csv += ',';
      // A negative count means no bootstrap and leaves the field empty.
      if (s.replications >= 0) csv += std::to_string(s.replications);
      csv += '\n';
    }
  }
  return csv;
}
