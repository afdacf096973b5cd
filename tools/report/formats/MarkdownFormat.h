#pragma once
// A table of the model as a Markdown pipe table, and a document as a Markdown file for a quick
// look. A cell of an estimate reads "est (se) [lo, hi]" with the parts that are undefined left
// out and why a part is left out in italics after it; numbers have six significant digits,
// percentages one decimal and a % sign. The marks: a column no interval kind covers has " !" after
// its head, a bias beyond a quarter of its standard error a " *", a flagged year "flagged" in a
// Flag column (when the table knows its flags), a point estimate left out "no point estimate".
// Every plain text is escaped (markdown_text), code spans fenced (markdown_code).
#include <string>

#include "report/model/Document.h"
#include "report/model/Table.h"
#include "report/model/Text.h"

std::string markdown_of(const Text& text);

std::string markdown_table(const Table& table);

std::string markdown_document(const Document& document);
