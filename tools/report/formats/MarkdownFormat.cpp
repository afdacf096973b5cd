/*
 * Builds Markdown purely by appending strings. A document is written top to bottom, its sections
 * handing their tables to the table writer, which asks for one cell's text at a time, the wording
 * chosen by the cell's kind. Blank lines matter more than they look: a table or a list ends in a
 * single newline, so the code that writes the next block must add the empty line that separates
 * the two.
 */
#include "report/formats/MarkdownFormat.h"

#include <cmath>
#include <cstdio>

#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"

namespace {

// The cells and the notes explaining them both take their marks from these two constants, so a
// changed mark stays the same in both places.
constexpr const char* kOutsideIntervalMark = "\u2021";  // ‡
constexpr const char* kFlagMark = "\u2020";             // †, on a cell (rows have a Flag column)

// A value with 6 significant digits, or a percentage with one decimal; an infinity as itself,
// nan as nothing (undefined).
std::string number(double value, bool percent) {
  // An infinite percentage leaves here too, and so carries no % sign.
  if (!percent || std::isinf(value)) return significant_text(value);
  if (std::isnan(value)) return "";
  char buffer[64];
  // The value is already in percent and is not multiplied: 12.34 becomes "12.3%".
  std::snprintf(buffer, sizeof buffer, "%.1f%%", value);
  return buffer;
}

// Gives the text between the pipes, without padding. An estimate leaves the switch and is
// assembled below: 4.5 in a percent column can read "4.5%‡ † (0.3%) [5.0%, 6.2%]".
std::string cell_text(const Table& table, const Column& column, const Cell& cell) {
  switch (cell.kind) {
    case CellKind::kEmpty:
      return "";
    case CellKind::kText:
      return markdown_text(cell.text);
    case CellKind::kCount:
      // Finiteness is tested before the cast, because converting nan or an infinity to an integer
      // is undefined. A fraction is cut off, not rounded.
      return std::isfinite(cell.value) ? std::to_string(static_cast<long long>(cell.value)) : "";
    case CellKind::kNumber: {
      if (std::isnan(cell.value) && cell.estimator_nan) return "nan";
      std::string text = number(cell.value, column.percent);
      // Decimals of zero or more replace the default format, and the % sign must then be added
      // here. Estimates, biases and standard errors do not use this setting.
      if (column.decimals >= 0) {
        text = fixed_text(cell.value, column.decimals) +
               (column.percent && !std::isnan(cell.value) ? "%" : "");
      }
      if (!cell.text.empty() && !std::isnan(cell.value)) {
        text += " (" + markdown_text(cell.text) + ")";
      }
      return text;
    }
    case CellKind::kBias: {
      if (std::isnan(cell.value)) return "";
      // A bias is written without a % sign even in a percent column.
      std::string text = number(cell.value, false);
      if (!std::isnan(cell.se)) text += " (" + number(cell.se, false) + ")";
      if (cell.marked) text += " *";
      return text;
    }
    case CellKind::kError:
      // Nan is caught first, or a percent column would show an empty pair of parentheses.
      return std::isnan(cell.value) ? "" : "(" + number(cell.value, column.percent) + ")";
    case CellKind::kAbsent:
    case CellKind::kEstimate:
      break;
  }
  std::string text =
      std::isnan(cell.value) && cell.estimator_nan ? "nan" : number(cell.value, column.percent);
  // Comes after the "nan" wording so that a withheld point estimate replaces it.
  if (cell.point_withheld && std::isnan(cell.value)) text = "no point estimate";
  // Without inference the marks, the error, the interval and the reason in cell.text are all
  // dropped.
  if (!cell.inference) return text;
  // The mark would puzzle a reader of a table that shows no intervals, so it depends on them.
  if (cell.outside_interval && table.intervals) text += kOutsideIntervalMark;
  if (cell.flagged) text += std::string(" ") + kFlagMark;
  if (!std::isnan(cell.se)) text += " (" + number(cell.se, column.percent) + ")";
  if (table.intervals && !std::isnan(cell.low) && !std::isnan(cell.high)) {
    text +=
        " [" + number(cell.low, column.percent) + ", " + number(cell.high, column.percent) + "]";
  }
  if (!cell.text.empty()) text += " *" + markdown_text(cell.text) + "*";
  return text;
}

}  // namespace

namespace {

// A line of a list, opened by the mark it explains (‡ for an estimate outside its interval).
std::string item_line(const Item& item) {
  std::string mark;
  if (item.mark == NoteMark::kOutsideInterval) mark = std::string(kOutsideIntervalMark) + " ";
  if (item.mark == NoteMark::kFlag) mark = std::string(kFlagMark) + " ";
  // Any depth other than zero gets the same single indent.
  return std::string(item.depth == 0 ? "- " : "  - ") + mark + markdown_of(item.text) + "\n";
}

}  // namespace

std::string markdown_of(const Text& text) {
  std::string out;
  for (const Span& span : text) {
    switch (span.kind) {
      case SpanKind::kText:
        out += markdown_text(span.text);
        break;
      case SpanKind::kVerbatim:
        // Not escaped, so Markdown syntax inside a verbatim span takes effect.
        out += sanitise_text(span.text);
        break;
      case SpanKind::kCode:
        out += markdown_code(span.text);
        break;
      case SpanKind::kStrong:
        out += "**" + markdown_text(span.text) + "**";
        break;
    }
  }
  return out;
}

// The head, the alignment line and the rows must have the same number of cells: the label, one per
// column, and the flag cell when flags_known is set.
std::string markdown_table(const Table& table) {
  std::string md = "| " + markdown_text(table.first_head) + " |";
  for (const Column& column : table.columns) {
    md += " " + markdown_text(column.head) + (column.unreliable ? " !" : "") + " |";
  }
  if (table.flags_known) md += " Flag |";
  md += table.labels_right ? "\n|---:|" : "\n|:---|";
  for (const Column& column : table.columns) md += column.left_aligned ? ":---|" : "---:|";
  if (table.flags_known) md += ":---:|";
  md += "\n";
  for (const Row& row : table.rows) {
    if (row.heading) {
      md += "| *" + markdown_text(row.label) + "*" + (row.unreliable ? " !" : "") + " |";
      // A heading row is padded with empty cells to keep the column count.
      for (std::size_t k = 0; k < table.columns.size(); ++k) md += " |";
      md += table.flags_known ? " |\n" : "\n";
      continue;
    }
    const std::string label =
        (table.labels_as_names ? sanitise_text(row.label) : markdown_text(row.label)) +
        (row.base ? " (base)" : "");
    md += "| " + (row.total ? "**" + label + "**" : label) + " |";
    for (std::size_t k = 0; k < table.columns.size(); ++k) {
      // The size test must precede row.cells[k], since a row may have fewer cells than the table
      // has columns. A left-out row skips both and repeats its reason in each column.
      if (row.left_out.empty() && (k >= row.cells.size() || row.cells[k].kind == CellKind::kEmpty ||
                                   row.cells[k].kind == CellKind::kAbsent)) {
        md += " |";  // a cell with nothing in it
        continue;
      }
      const std::string text = !row.left_out.empty()
                                   ? "not shown: " + markdown_text(row.left_out)
                                   : cell_text(table, table.columns[k], row.cells[k]);
      md += " " + text + " |";
    }
    if (table.flags_known) md += row.flagged ? " flagged |" : " |";
    md += "\n";
  }
  return md;
}

std::string markdown_document(const Document& document) {
  std::string md = "# " + markdown_text(document.title) + "\n\n";
  if (!document.subject.empty()) md += "**" + markdown_of(document.subject) + "**\n\n";
  for (const Text& line : document.header) md += "- " + markdown_of(line) + "\n";
  if (!document.header.empty()) md += "\n";
  if (!document.intro.empty()) md += markdown_of(document.intro) + "\n\n";
  for (std::size_t k = 0; k < document.sections.size(); ++k) {
    const Section& section = document.sections[k];
    if (!section.title.empty()) {
      md += (k == 0 ? "## " : "\n## ") + markdown_text(section.title) +
            (section.unreliable ? " !" : "") + "\n\n";
    }
    if (!section.intro.empty()) {
      // Without a table one newline is enough here, as the notes below start with their own.
      md += markdown_of(section.intro) + (section.without_table ? "\n" : "\n\n");
    }
    if (!section.without_table) md += markdown_table(section.table);
    // Without this blank line a Markdown reader could take the first note for another table row.
    if (!section.notes.empty()) md += "\n";
    for (const Item& item : section.notes) {
      md += item_line(item);
    }
  }
  if (!document.notes.empty()) {
    md += "\n";
    if (!document.notes_title.empty()) md += "## " + markdown_text(document.notes_title) + "\n\n";
    for (const Item& item : document.notes) {
      md += item_line(item);
    }
  }
  return md;
}
