#pragma once
// A table of the report as a value that no format has touched: what each cell holds (an estimate
// with its standard error and interval, a bias, a count, a text, a value left out and why), which
// marks it carries, and the caption, label and notes around it. The products build these and
// decide everything a reader is told: which values are shown, the reason for each one left out,
// the warnings, the notes and their wording. The formats (CSV, Markdown, LaTeX) only print them:
// how a number is spelled, how a text is escaped, and how a mark looks are theirs, nothing else.
//
// The texts are plain text as the report words them or a record gave them; every format escapes
// them for its own syntax (a Text's verbatim spans excepted, see below).
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

inline constexpr double kUndefined = std::numeric_limits<double>::quiet_NaN();

// What a cell holds.
enum class CellKind {
  kEmpty,     // nothing
  kText,      // `text`
  kNumber,    // `value` alone, as the format prints numbers
  kEstimate,  // `value` with its standard error `se` and 95% interval [low, high]
  kBias,      // a bootstrap bias `value` with its ratio to the standard error in `se`
  kCount,     // a whole number, `value`
  kError,     // a standard error `value` in a column of its own
  kAbsent,    // no entry at all (a side of the table without this row's fit)
};

struct Cell {
  Cell(CellKind kind = CellKind::kEmpty) : kind(kind) {}

  CellKind kind;
  // A NaN is an undefined statistic (an empty cell) unless `estimator_nan`: then it is the value
  // the estimator produced (a singular wage regression gives nan), spelled as such.
  double value = kUndefined;
  double se = kUndefined;
  double low = kUndefined;
  double high = kUndefined;
  bool estimator_nan = false;
  // kEstimate: the value comes with inference from replications, so that its standard error and
  // interval are printed where they are defined; without, the estimate stands alone.
  bool inference = false;
  // kEstimate: the point estimate is withheld (a year without one; the bootstrap mean is no
  // stand-in).
  bool point_withheld = false;
  // kEstimate: the interval is left out for a reason that the table's notes give (too few
  // replications).
  bool interval_withheld = false;
  // kBias: beyond a quarter of the standard error.
  bool marked = false;
  // kEstimate: the estimate lies outside its own interval (its replications sit off it), marked
  // as the charts draw it hollow; a note (NoteMark::kOutsideInterval) says why.
  bool outside_interval = false;
  // kEstimate: the run record flags a fit of the year the value is of, marked on the cell (a
  // table of two runs marks a gender's cell, not the row); a note (NoteMark::kFlag) says why.
  bool flagged = false;
  // kText: the text. kEstimate: why a part of it is left out, said in the cell ("" for none).
  // kNumber: a short name said after the value ("r1": the level it is), "" for none.
  std::string text;
};

// A cell of text.
Cell text_cell(std::string text);
// A cell of one number.
Cell number_cell(double value);
// A cell of a whole number; NaN, or nothing, for one not known (an empty cell).
Cell count_cell(double value);
Cell count_cell(const std::optional<int>& value);

struct Column {
  Column(std::string head = "", std::vector<std::string> lines = {}, bool unreliable = false,
         bool percent = false)
      : head(std::move(head)), lines(std::move(lines)), unreliable(unreliable), percent(percent) {}

  std::string head;                // the head on one line
  std::vector<std::string> lines;  // the head stacked in lines over a narrow column ("" : head)
  bool unreliable = false;         // no interval kind covers the quantity: the head is marked
  bool percent = false;            // the values are percentages
  bool left_aligned = false;       // a column of words, set flush left
  // The column's significant digits where a format prints a set number of them (-1: decimals).
  int significant = -1;
  // The column's fixed decimals in every format (-1: a format's own, or the table's decimals).
  int decimals = -1;
};

// Heads over a run of columns (the two genders of a table of both).
struct ColumnGroup {
  std::string head;
  int first = 0;  // index into Table::columns
  int count = 0;
};

struct Row {
  std::string label;        // the first column: the year
  bool base = false;        // the base year's own row
  bool flagged = false;     // the run record flags a fit of the year
  bool total = false;       // a row of sums, set apart
  bool heading = false;     // a heading over the rows under it (a year, a component): its label
                            // alone, across the table
  bool unreliable = false;  // a heading of a quantity no interval kind covers: marked
  std::vector<Cell> cells;  // one per column
  // The row's values are left out as a whole, and why ("" : they are shown).
  std::string left_out;
};

// A note under a table or at the end of a document. `mark` names the mark it explains, so that
// each format spells the mark as its cells do.
enum class NoteMark {
  kNone,
  kFlag,             // the mark of a flagged year
  kNoInterval,       // the mark of an interval left out
  kNoPoint,          // the mark of a point estimate left out
  kOutsideInterval,  // the mark of an estimate outside its own interval
};

struct Note {
  NoteMark mark = NoteMark::kNone;
  std::string text;
};

struct Table {
  std::string caption;        // what the table shows and for whom
  std::string short_caption;  // for a list of tables
  std::string label;          // the label stem, unique across the tables of a report
  std::string first_head = "Year";
  std::vector<ColumnGroup> groups;
  std::vector<Column> columns;
  std::vector<Row> rows;
  std::vector<Note> notes;
  // Which of the rows' values a left-out row leaves out ("Shares").
  std::string left_out_what;
  // Whether a row's flag is known (a run record was read): a table may then say "not flagged".
  bool flags_known = false;
  // Whether the estimates show their intervals (the levels show the standard error alone).
  bool intervals = true;
  // The row labels are right-aligned (numbers: the thresholds of the logits).
  bool labels_right = false;
  // The row labels are names as the record or the estimator spells them (covariate groups such as
  // non_white), shown as they are rather than escaped as text.
  bool labels_as_names = false;
  // A wide table, set small where the format can; `narrow` also closes up its columns.
  bool small = false;
  bool narrow = false;
  // The decimals of formats that print a fixed number of them (table_decimals); -1 for none.
  int decimals = -1;
};

// The decimals of a table printed with a fixed number of them, from the table's standard errors
// (finite, positive ones; may be empty) and estimates: 1 - floor(log10(median se)) with standard
// errors, so that the typical one has two significant digits, else 2 - floor(log10(max |est|)),
// three significant digits of the largest estimate; within 0 to 4.
int table_decimals(std::vector<double> standard_errors, const std::vector<double>& estimates);
