#pragma once
// A read-only view of consecutive rows of a row-major array: `rows` rows whose first `width`
// entries are read, `stride` doubles apart (stride >= width, so a view may cover only the leading
// columns of a wider matrix). Kernels take their block of rows as one of these instead of a
// first-row pointer, a row count, a width and a stride as separate arguments. The view owns
// nothing: the storage it points into must outlive it.
#include "foundation/Matrix.h"

struct RowsView {
  const double* first = nullptr;  // entry 0 of row 0
  int rows = 0;
  int width = 0;    // entries read from each row
  long stride = 0;  // distance in doubles from one row's start to the next

  RowsView() = default;
  RowsView(const double* first, int rows, int width, long stride)
      : first(first), rows(rows), width(width), stride(stride) {}
  // Every row of m, all of its columns; implicit, as a span is made from a vector.
  RowsView(const Matrix& m) : RowsView(m.data(), m.rows(), m.cols(), m.cols()) {}

  const double* row(int i) const { return first + i * stride; }

  // The first `entries` entries of every row (entries <= width).
  RowsView leading(int entries) const { return {first, rows, entries, stride}; }
  // Rows start .. start + count - 1 of this view.
  RowsView slice(int start, int count) const { return {row(start), count, width, stride}; }
};
