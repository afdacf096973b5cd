#pragma once
// One table of the report in LaTeX: a longtable (so that four decades of years break across
// pages) with booktabs rules, spread over the text width, whose notes are its last foot, so that
// they are set under the table's last row on the same page, never after a page break. Pages
// before the last end with "continued"; each page repeats the head.
//
// The document needs \usepackage{booktabs,longtable}, both in the packages every TeX
// installation has (texlive-latex-base and -recommended).
#include <string>
#include <vector>

struct LatexTable {
  std::string columns;        // the longtable's column layout, e.g. "lrrrr"
  int column_count = 0;       // its columns
  std::string caption;        // at most two lines: what the table shows and for whom
  std::string short_caption;  // for the list of tables
  std::string label;
  std::string head;  // the head rows, each ending in "\\\\\n" (with \cmidrule lines if any)
  std::string body;  // the rows
  std::vector<std::string> notes;  // sentences, already escaped
  bool small = false;              // set in \footnotesize with narrow column gaps (wide tables)
  std::string column_gap = "3pt";  // \tabcolsep of a small table
};

std::string latex_longtable(const LatexTable& table);

// A head cell of up to three lines, stacked and centred above its column.
std::string stacked_head(const std::vector<std::string>& lines);

// Escapes the characters that TeX treats specially (& % $ # _ { } ~ ^ \) and turns the en dash
// into "--".
std::string latex_escape(const std::string& text);
