#pragma once
// Writer of the system's text tables: "R<TAB>C" on the first line, then one line per row with
// every value in the C library's %.15g format followed by a tab.
#include <string>

#include "foundation/Matrix.h"

class SaveData {
 public:
  // Writes rows x cols values of `table` to file_name. The file is replaced atomically: the
  // table is written to a new temporary file in the same folder, flushed to disk and renamed
  // over the target, so a reader (or a crash) sees either the old complete file or the new one.
  // Raises UnwritableOutput(file_name) when the file cannot be written.
  void SaveTxt(const std::string& file_name, const Matrix& table, int rows, int cols);

  // The text that SaveTxt writes: Header(rows, cols), then AppendRow of every row.
  static std::string Format(const Matrix& table, int rows, int cols);

  // The first line, "R<TAB>C" and a line end.
  static std::string Header(int rows, int cols);
  // Appends the line of one row of `cols` values to text.
  static void AppendRow(std::string& text, const double* row, int cols);
};
