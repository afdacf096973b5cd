/*
 * Writes a model table as comma-separated lines: csv_table sends labels and heads through quoted
 * and cells through csv_field, which picks the spelling by cell kind and leaves number formatting
 * to csv_number.
 */
#include "report/formats/CsvFormat.h"

#include <charconv>
#include <cmath>

#include "report/formats/ValueText.h"

namespace {

std::string quoted(const std::string& text) {
  if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    // A quote inside the field is doubled, so a"b becomes "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string csv_number(double value) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return non_finite_text(value);
  char buffer[32];
  // to_chars writes no terminating zero, hence the string is built up to end.ptr; the shortest
  // form of a double takes at most 24 characters.
  const std::to_chars_result end = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, end.ptr);
}

std::string csv_field(const Cell& cell) {
  switch (cell.kind) {
    case CellKind::kEmpty:
    case CellKind::kAbsent:
      return "";
    case CellKind::kText:
      return quoted(cell.text);
    case CellKind::kCount:
      return std::isfinite(cell.value) ? std::to_string(static_cast<long long>(cell.value)) : "";
    case CellKind::kNumber:
    case CellKind::kEstimate:
    case CellKind::kBias:
    case CellKind::kError:
      // estimator_nan tells a NaN that the estimator produced from an undefined value, which
      // csv_number leaves empty.
      return std::isnan(cell.value) && cell.estimator_nan ? "nan" : csv_number(cell.value);
  }
  return "";
}

std::string csv_table(const Table& table) {
  std::string csv = quoted(table.first_head);
  for (const Column& column : table.columns) csv += "," + quoted(column.head);
  csv += "\n";
  for (const Row& row : table.rows) {
    csv += quoted(row.label);
    for (const Cell& cell : row.cells) csv += "," + csv_field(cell);
    csv += "\n";
  }
  return csv;
}
