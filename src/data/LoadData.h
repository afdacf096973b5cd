#pragma once
// Reader of the system's text tables: a row count R and a column count C, then R x C numbers,
// all as white-space separated tokens (the line structure plays no part). "nan" and "inf"
// tokens are read as the values they name.
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Matrix.h"

class LoadData {
 public:
  LoadData() = default;

  // Reads the table in file_name. Raises MissingInput(file_name) when the file cannot be opened,
  // and InputError naming the file and the fault when it is not a regular file or its content is
  // not exactly one complete table (too few numbers, numbers left after the last row, a token
  // that is not a number).
  Matrix LoadTxt(const std::string& file_name);

  // The bytes of a regular file. Raises MissingInput(file_name) when it cannot be opened or read
  // and InputError when it is a FIFO, device, socket or folder; a FIFO cannot block the open.
  static std::string ReadFile(const std::string& file_name);

  // Parses a table held in memory; `source` names it in error messages. When row_lines is given
  // it receives, for every row, the line (counted from 1, as a text editor counts) on which the
  // row's first number stands, so that a later check can point at the row in the file.
  static Matrix Parse(std::string_view text, const std::string& source,
                      std::vector<int>* row_lines = nullptr);

  // The line (counted from 1, as a text editor counts them) on which row `row` of a table with
  // `cols` columns starts in `text`.
  static int LineOfRow(std::string_view text, int row, int cols);

  int rows = 0;                // row count of the last table read
  int cols = 0;                // column count of the last table read
  std::vector<int> row_lines;  // line of every row of the last table read (see Parse)
};
