/*
 * Builds table cells of the simple kinds and derives, from the size of the numbers, how many
 * decimals a table prints.
 */
#include "report/model/Table.h"

#include <algorithm>
#include <cmath>
#include <utility>

Cell text_cell(std::string text) {
  Cell cell;
  cell.kind = CellKind::kText;
  cell.text = std::move(text);
  return cell;
}

Cell number_cell(double value) {
  Cell cell;
  cell.kind = CellKind::kNumber;
  cell.value = value;
  return cell;
}

Cell count_cell(double value) {
  Cell cell(CellKind::kCount);
  cell.value = value;
  return cell;
}

Cell count_cell(const std::optional<int>& value) {
  // A missing count becomes NaN, which a cell treats as undefined.
  return count_cell(value ? static_cast<double>(*value) : kUndefined);
}

int table_decimals(std::vector<double> standard_errors, const std::vector<double>& estimates) {
  int decimals = 2;
  if (!standard_errors.empty()) {
    std::sort(standard_errors.begin(), standard_errors.end());
    // With an even number of errors this is the upper of the two middle ones.
    const double median = standard_errors[standard_errors.size() / 2];
    // A median of 0.034 has floor(log10) = -2, so 3 decimals.
    decimals = 1 - static_cast<int>(std::floor(std::log10(median)));
  } else {
    double largest = 0.0;
    for (double v : estimates) largest = std::max(largest, std::fabs(v));
    // A largest estimate of 12.3 gives 1 decimal; all zeros keep 2, since log10(0) is not finite.
    if (largest > 0.0) decimals = 2 - static_cast<int>(std::floor(std::log10(largest)));
  }
  return std::clamp(decimals, 0, 4);
}
