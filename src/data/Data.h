#pragma once
// Data: one process's block of an estimation sample.
//
// Built from a raw table, a mask selecting rows of it and one raw weight per raw row. The
// selected rows, numbered in table order, are split into size contiguous blocks of N / size rows
// (the last process takes the remainder); each process keeps only its own block. Per block row the
// sample holds hours, hourly wage, the normalised weight and one regressor row of kz = M + 40
// values, where M is the largest column-15 code of the sample; the X row is its first kx = M + 35
// values. The regressor rows are held packed (PackedRows.h: the rows of a survey share their
// pieces) and formed, with the same bits, where they are read; earnings are formed from the hours
// and wages when asked for. The sample-wide constants (mean weight, M, the shares of the education
// codes) come from three exchanges during construction, so the constructor is collective.
#include <span>
#include <vector>

#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "foundation/PackedRows.h"

class Data {
 public:
  // raw: the table (rows x at least 20 columns); mask and raw_weights: one entry per raw row.
  // The table, mask and weights are read during construction only.
  Data(const Matrix& raw, int row_count, int start_year, const std::vector<bool>& mask,
       ProcessGroup group, const std::vector<double>& raw_weights);

  // Copies, as the getters of a sample always return.
  Matrix GetZ() const;  // n x kz
  Matrix GetX() const;  // n x kx
  Vector GetHours() const;
  Vector Get_Earnings() const;
  Vector Get_Hourly_Wages() const;
  Vector GetWeight() const;

  // The regressor rows as they are held: packed (PackedRows.h), formed where they are read.
  const PackedRows& regressor_rows() const { return regressors; }
  // Views of the derived values, for callers that need no copy.
  const Vector& hours_values() const { return hours; }
  const Vector& hourly_wage_values() const { return hourly_wages; }
  const Vector& weight_values() const { return weights; }

  int block_size() const { return block_end - block_start + 1; }

  // Largest of the first count values, from -1e12; a value that is not a number never wins.
  static double maxc(const double* values, int count);

  int selected_total = 0;  // N: selected raw rows over the whole table
  int z_width = 0;         // kz = M + 40
  int x_width = 0;         // kx = M + 35
  int block_start = 0;     // first block row, in the numbering of the selected rows
  int block_end = -1;      // last block row
  int category_count = 0;  // M

 private:
  PackedRows regressors;  // n x kz
  Vector hourly_wages;
  Vector weights;
  Vector hours;
};
