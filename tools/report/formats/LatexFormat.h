#pragma once
// A table of the model as a LaTeX table (a float, or a longtable when long: LatexTable.h), and a
// file of such tables for \input.
// Every estimate has its standard error under it in parentheses and, where the table shows
// intervals, its 95% interval under that in brackets, each with the table's fixed decimals; the
// three lines of a year stay on one page. The marks: a flagged year carries a dagger, a column no
// interval kind covers a !, a bias beyond a quarter of its standard error a *, an interval left
// out for a reason "n.i." and a point estimate left out "n/a"; the notes that explain them begin
// with the same mark. Every text is escaped (latex_escape).
#include <string>
#include <vector>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/model/Text.h"

// A text for LaTeX: plain, strong and code spans escaped, verbatim spans as they stand.
std::string latex_text(const Text& text);

std::string latex_table(const Table& table);

// A name as the record spells it (a regressor such as "educ^2" or "p*exper") for TeX: powers
// raised, products with a times sign, the rest escaped.
std::string latex_name(const std::string& name);

// The file: its comment lines, then each section's table.
std::string latex_tables(const Document& document);

// A file of notes for \input: its comment lines, then one paragraph in small type headed by the
// notes' title, the notes one sentence after another.
std::string latex_notes(const Document& document);

// A chart's PDF as a LaTeX figure for \input, with its caption (escaped, and the minus, times and
// en dash of a chart's texts in TeX) and its label. The graphic is at most as wide as the text and
// 0.6 of the text's height (kept in proportion), so that it and a caption of four lines fit an
// article's text block.
std::string latex_figure(const std::string& pdf, const std::string& title,
                         const std::string& caption, const std::string& label);
