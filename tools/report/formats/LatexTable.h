#pragma once
// One table of the report in LaTeX, with booktabs rules, spread over the text width, its notes
// under the bottom rule. A table of up to kFloatTableRows rows is a table float, which LaTeX sets
// whole on one page; a longer one (four decades of years) is a longtable that breaks across
// pages, each page repeating the head and those before the last ending with "continued", whose
// notes close its body, so that they are set under the last row on the same page.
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

// Rows up to which a table is a float on one page.
inline constexpr int kFloatTableRows = 20;

// The rows of a table body: its row ends (\\, also \\*).
int latex_rows(const std::string& body);

// The table as a float or, beyond kFloatTableRows rows, as a longtable.
std::string latex_table_block(const LatexTable& table);

// A head cell of up to three lines, stacked and centred above its column.
std::string stacked_head(const std::vector<std::string>& lines);

// Escapes the characters that TeX treats specially (& % $ # _ { } ~ ^ \), turns the en dash
// into "--" and sets the minus sign, times, plus-minus and minus-plus as mathematics, also where
// a text shared with the plain-text outputs writes them in ASCII (" - ", " x ", "-/+", "(-ln u)").
std::string latex_escape(const std::string& text);
