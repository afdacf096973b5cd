/*
 * Turns the leading rows x cols block of a Matrix into table text and replaces the target file
 * with it. The whole text is formed first, so a size that Format rejects leaves the file
 * untouched.
 */
#include "data/SaveData.h"

#include <cstdio>
#include <string>

#include "foundation/AtomicFile.h"
#include "foundation/RuntimeException.h"

std::string SaveData::Format(const Matrix& table, int rows, int cols) {
  // The column count is compared only when there are rows, so an empty table can still announce
  // its columns in the header.
  if (rows < 0 || cols < 0 || rows > table.rows() || (rows > 0 && cols > table.cols())) {
    throw RuntimeException("cannot write " + std::to_string(rows) + " x " + std::to_string(cols) +
                           " values of a " + std::to_string(table.rows()) + " x " +
                           std::to_string(table.cols()) + " table");
  }
  std::string text = Header(rows, cols);
  // 23 bytes hold the longest value: sign, 15 digits, point, an exponent such as e-308, and the
  // tab. The extra 1 is the line end.
  text.reserve(text.size() +
               static_cast<std::size_t>(rows) * (static_cast<std::size_t>(cols) * 23 + 1));
  for (int r = 0; r < rows; ++r) AppendRow(text, table.row(r), cols);
  return text;
}

std::string SaveData::Header(int rows, int cols) {
  return std::to_string(rows) + "\t" + std::to_string(cols) + "\n";
}

void SaveData::AppendRow(std::string& text, const double* row, int cols) {
  char value[40];
  for (int c = 0; c < cols; ++c) {
    const int n = std::snprintf(value, sizeof value, "%.15g\t", row[c]);
    text.append(value, static_cast<std::size_t>(n));
  }
  text += '\n';
}

void SaveData::SaveTxt(const std::string& file_name, const Matrix& table, int rows, int cols) {
  replace_file(file_name, Format(table, rows, cols));
}
