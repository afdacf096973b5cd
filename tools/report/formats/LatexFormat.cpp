/*
 * Turns the report model's tables, notes and figure captions into LaTeX source. latex_tables walks
 * a document's sections and passes their tables to latex_table, which fills a LatexTable: head
 * gives the column heads, row_lines the body and note_text the notes, and latex_table_block makes
 * the block from them. A row can grow to three parallel lines, which are built cell by cell in one
 * loop and joined only at the end, once it is known which of them hold anything. Plain text goes
 * through latex_escape; strings composed here already hold TeX commands and must not be escaped
 * again.
 */
#include "report/formats/LatexFormat.h"

#include <cmath>
#include <cstdio>

#include "report/formats/LatexTable.h"
#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"

namespace {

// Empty text stays empty, as a bare $$ would open display mathematics.
std::string math(const std::string& text) { return text.empty() ? "" : "$" + text + "$"; }

// `digits` significant digits in TeX's math mode ("$-1.234$", "$2.1\times10^{-5}$"); an infinity
// as the sign; nothing for NaN.
std::string significant_math(double value, int digits) {
  if (std::isnan(value)) return "";
  if (std::isinf(value)) return value > 0 ? "$\\infty$" : "$-\\infty$";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  std::string text = buffer;
  const std::size_t e = text.find('e');
  if (e != std::string::npos) {
    // stoi drops the plus sign and the leading zeros of the exponent: 2.1e-05 gives -5 and 3e+06
    // gives 6.
    const int exponent = std::stoi(text.substr(e + 1));
    text = text.substr(0, e) + "\\times10^{" + std::to_string(exponent) + "}";
  }
  return "$" + text + "$";
}

// Puts the optional line of group heads and its rules before the line of column heads. The counter
// column holds how many table columns are already covered and only moves forward, so groups must
// come in ascending order without overlap.
std::string head(const Table& table) {
  std::string groups;
  if (!table.groups.empty()) {
    // The heads over runs of columns, each ruled off below; a column under none has an empty
    // cell.
    std::string rules;
    std::size_t column = 0;
    for (const ColumnGroup& group : table.groups) {
      for (; column < static_cast<std::size_t>(group.first); ++column) groups += " &";
      groups += " & \\multicolumn{" + std::to_string(group.count) + "}{c}{" +
                latex_escape(group.head) + "}";
      // LaTeX counts columns from 1 and the row label takes the first, hence the offsets: a group
      // with first 2 and count 2 is ruled over columns 4-5.
      rules += "\\cmidrule(lr){" + std::to_string(group.first + 2) + "-" +
               std::to_string(group.first + group.count + 1) + "}";
      column += static_cast<std::size_t>(group.count);
    }
    for (; column < table.columns.size(); ++column) groups += " &";
    groups += " \\\\\n" + rules + "\n";
  }
  std::string line = groups + latex_escape(table.first_head);
  for (const Column& column : table.columns) {
    std::vector<std::string> lines;
    for (const std::string& part : column.lines) lines.push_back(latex_escape(part));
    // Prepared lines take precedence and are stacked; a column without them falls back to its
    // plain head.
    line += " & " + (lines.empty() ? latex_escape(column.head) : stacked_head(lines)) +
            (column.unreliable ? "$^{!}$" : "");
  }
  return line + " \\\\\n";
}

// The three lines of a row: the estimates (or biases), their standard errors (or ratios) and,
// where the table shows them, the intervals.
std::string row_lines(const Table& table, const Row& row) {
  if (row.heading) {
    // Kept with the first row under it.
    return "\\multicolumn{" + std::to_string(table.columns.size() + 1) + "}{@{}l}{\\emph{" +
           latex_escape(row.label) + (row.unreliable ? "$^{!}$" : "") + "}} \\\\*\n";
  }
  std::string estimates = table.labels_as_names ? latex_name(row.label) : latex_escape(row.label);
  if (row.total) estimates = "\\emph{" + estimates + "}";
  if (row.base) estimates += " (base)";
  if (row.flagged) estimates += "$^{\\dagger}$";
  // One message across all value columns takes the place of the cells, so nothing below runs for
  // such a row.
  if (!row.left_out.empty()) {
    return estimates + " & \\multicolumn{" + std::to_string(table.columns.size()) +
           "}{c}{\\footnotesize " +
           latex_escape(table.left_out_what + " not shown: " + row.left_out) + "} \\\\\n";
  }
  // A negative table setting means two decimals. For one-line numbers a column's own setting, when
  // not negative, overrides this.
  const int decimals = table.decimals < 0 ? 2 : table.decimals;
  std::string errors;
  std::string intervals;
  bool any_error = false;
  bool any_interval = false;
  for (std::size_t k = 0; k < row.cells.size(); ++k) {
    const Cell& cell = row.cells[k];
    if (cell.kind == CellKind::kBias) {
      // The bias, and under it its ratio to the standard error, * beyond a quarter.
      estimates += " & " + math(fixed_text(cell.value, decimals));
      // A bias cell carries this ratio in its se field, so it is not a standard error here.
      const std::string ratio = fixed_text(cell.se, 2);
      errors +=
          " & " + (ratio.empty() ? "" : math("(" + ratio + ")" + (cell.marked ? "^{*}" : "")));
      any_error = any_error || !ratio.empty();
      continue;
    }
    if (cell.kind != CellKind::kEstimate) {
      // A cell of one line: a text, a count, a number with the column's decimals.
      std::string text;
      if (cell.kind == CellKind::kText) text = latex_escape(cell.text);
      if (cell.kind == CellKind::kCount && std::isfinite(cell.value)) {
        text = std::to_string(static_cast<long long>(cell.value));
      }
      // Null when the row holds more cells than the table has columns; such a cell uses the
      // table's decimals.
      const Column* column = k < table.columns.size() ? &table.columns[k] : nullptr;
      if (cell.kind == CellKind::kNumber || cell.kind == CellKind::kError) {
        if (column != nullptr && column->significant > 0) {
          text = significant_math(cell.value, column->significant);
        } else {
          const int places =
              column != nullptr && column->decimals >= 0 ? column->decimals : decimals;
          text =
              std::isnan(cell.value) && cell.estimator_nan ? "nan" : fixed_text(cell.value, places);
          // A minus sign as mathematics.
          if (!text.empty() && text[0] == '-') text = math(text);
        }
        if (cell.kind == CellKind::kError && !text.empty()) text = "(" + text + ")";
        if (!cell.text.empty() && !std::isnan(cell.value)) {
          text += " (" + latex_escape(cell.text) + ")";
        }
      }
      if (cell.kind == CellKind::kAbsent) {
        estimates += " &";
        continue;
      }
      // The empty cells keep the other two lines in step with this one, column by column.
      estimates += " & " + text;
      errors += " & ";
      intervals += " & ";
      continue;
    }
    std::string estimate = fixed_text(cell.value, decimals);
    if (std::isnan(cell.value) && cell.estimator_nan) estimate = "nan";
    // The cell's marks, one superscript: outside its interval, flagged.
    std::string marks;
    // The double dagger appears only in tables that show the intervals it refers to. Both marks
    // share one superscript, as in 1.23^{\ddagger,\dagger}, because TeX rejects two superscripts
    // in a row on the same base.
    if (cell.outside_interval && table.intervals) marks = "\\ddagger";
    if (cell.flagged) marks += std::string(marks.empty() ? "" : ",") + "\\dagger";
    if (!marks.empty() && !estimate.empty()) estimate += "^{" + marks + "}";
    // n/a stays outside math mode, where its letters would be set as variables. It also takes
    // precedence over the nan set above.
    estimates += " & " + (cell.point_withheld && std::isnan(cell.value) ? "n/a" : math(estimate));
    const std::string se = fixed_text(cell.se, decimals);
    errors += " & " + (se.empty() ? "" : math("(" + se + ")"));
    any_error = any_error || !se.empty();
    std::string interval;
    // An interval needs both ends; with one of them NaN the cell stays empty unless it is marked
    // as withheld.
    if (!std::isnan(cell.low) && !std::isnan(cell.high)) {
      interval =
          math("[" + fixed_text(cell.low, decimals) + ", " + fixed_text(cell.high, decimals) + "]");
      any_interval = true;
    }
    if (interval.empty() && cell.interval_withheld) {
      // The reason is in the notes: a sentence per cell would make the table pages wide.
      interval = "n.i.";
      any_interval = true;
    }
    intervals += " & " + (interval.empty() ? "" : "{\\footnotesize " + interval + "}");
  }
  // A year's lines stay on one page: \\* allows no break after the row.
  const bool interval_line = table.intervals && any_interval;
  // The break after a line depends on what follows it. With errors and intervals both present, the
  // first two breaks are starred and only the last lets the page end; a line in which no cell has
  // content is left out altogether.
  std::string tex = estimates + (any_error || interval_line ? " \\\\*\n" : " \\\\\n");
  if (any_error) tex += errors + (interval_line ? " \\\\*\n" : " \\\\\n");
  if (interval_line) tex += intervals + " \\\\\n";
  // A row of sums is set apart from what follows it, as a year's lines are.
  if (any_error || row.total) tex += "\\addlinespace\n";
  return tex;
}

// Opens a note with the same mark that row_lines puts beside the values, so a change of mark has
// to be made in both places.
std::string note_text(const Note& note) {
  switch (note.mark) {
    case NoteMark::kNone:
      break;
    case NoteMark::kFlag:
      return "$^{\\dagger}$ " + latex_escape(note.text);
    case NoteMark::kNoInterval:
      return "n.i.: " + latex_escape(note.text);
    case NoteMark::kNoPoint:
      return "n/a: " + latex_escape(note.text);
    case NoteMark::kOutsideInterval:
      return "$^{\\ddagger}$ " + latex_escape(note.text);
  }
  return latex_escape(note.text);
}

}  // namespace

std::string latex_text(const Text& text) {
  std::string out;
  for (const Span& span : text) {
    // A verbatim span is sanitised but not escaped, so that TeX commands in it can take effect.
    out += span.kind == SpanKind::kVerbatim ? sanitise_text(span.text) : latex_escape(span.text);
  }
  return out;
}

std::string latex_table(const Table& table) {
  // Includes the label column: three columns of which the second is left-aligned, after a
  // left-aligned label, give lrlr and a count of 4.
  const int columns = static_cast<int>(table.columns.size()) + 1;
  LatexTable t;
  t.columns = table.labels_right ? "r" : "l";
  for (const Column& column : table.columns) t.columns += column.left_aligned ? 'l' : 'r';
  t.column_count = columns;
  t.small = table.small;
  if (table.narrow) t.column_gap = "2pt";
  t.short_caption = latex_escape(table.short_caption);
  t.caption = latex_escape(table.caption);
  t.label = "tab:" + table.label;
  t.head = head(table);
  for (const Row& row : table.rows) t.body += row_lines(table, row);
  for (const Note& note : table.notes) t.notes.push_back(note_text(note));
  return latex_table_block(t);
}

std::string latex_tables(const Document& document) {
  std::string tex;
  for (const Text& line : document.comment) tex += "% " + latex_text(line) + "\n";
  bool first = true;
  for (const Section& section : document.sections) {
    // Skipped before first is cleared, so a leading section without a table causes no blank line.
    if (section.without_table) continue;
    if (!first || document.comment_set_off) tex += "\n";
    tex += latex_table(section.table);
    first = false;
  }
  return tex;
}

std::string latex_notes(const Document& document) {
  std::string tex;
  for (const Text& line : document.comment) tex += "% " + latex_text(line) + "\n";
  std::string text;
  for (const Item& note : document.notes) text += (text.empty() ? "" : " ") + latex_text(note.text);
  // The closing \par stands inside the group because TeX uses the line spacing in force where a
  // paragraph ends, here that of \footnotesize.
  return tex + "\\par\\medskip{\\footnotesize\\noindent\\emph{" +
         latex_escape(document.notes_title) + ":} " + text + "\\par}\\medskip\n";
}

// Walks the name one character at a time: age^2 becomes age$^{2}$ with exactly one character
// raised, a*b gets a multiplication sign with a space on both sides, and a caret at the very end
// is passed to latex_escape like ordinary text.
std::string latex_name(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '^' && i + 1 < name.size()) {
      out += "$^{" + std::string(1, name[i + 1]) + "}$";
      ++i;
    } else if (name[i] == '*') {
      out += " $\\times$ ";
    } else {
      out += latex_escape(std::string(1, name[i]));
    }
  }
  return out;
}

// title becomes the short caption, which LaTeX uses in the list of figures, and caption the full
// one. pdf and label go in without escaping, so they must already suit TeX. With keepaspectratio
// the width and height act as limits, and the picture is scaled to the tighter of the two.
std::string latex_figure(const std::string& pdf, const std::string& title,
                         const std::string& caption, const std::string& label) {
  return "% " + pdf +
         " with its caption, written by earndecomp-report. Needs "
         "\\usepackage{graphicx}; put the report's folder in \\graphicspath (or the PDF beside "
         "the "
         "paper).\n\\begin{figure}[tbp]\n\\centering\n\\includegraphics[width=\\linewidth,height=0."
         "6\\textheight,keepaspectratio]{" +
         pdf + "}\n\\caption[" + latex_escape(title) + "]{" + latex_escape(caption) +
         "}\n\\label{" + label + "}\n\\end{figure}\n";
}
