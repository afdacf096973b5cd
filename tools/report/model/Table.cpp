#include "report/model/Table.h"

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
