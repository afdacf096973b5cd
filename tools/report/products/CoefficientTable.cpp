/*
 * Lays out the two-step wage equation of a year, with its coefficients and the threshold logits of
 * the first step, in three forms: flat data rows, a readable document and a pair of captioned
 * LaTeX tables. Each form sets the year's own side before the base year's side. Cells and column
 * heads are built separately and matched only by position, so a change to the order of one must be
 * made in the other. The document and the LaTeX tables share the threshold rows and the wording of
 * the notes, and each adds its own heads.
 */
#include "report/products/CoefficientTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "report/model/Table.h"
#include "report/products/ProductLines.h"
#include "report/statistics/ReportCautions.h"

namespace {

// Only the outcome with an underscore is reworded; any other passes through as the fit recorded
// it.
std::string outcome_text(const std::string& outcome) {
  if (outcome == "no_improvement") return "no improvement";
  return outcome;
}

// The threshold logits of both sides, threshold by threshold.
std::size_t threshold_count(const YearEquation& y) {
  // The longer side decides, so a threshold fitted on one side only still gets its row.
  return std::max(y.fits_year.size(), y.fits_base.size());
}

// Null past the end of the side's fits. The pointer refers into the caller's vector and is valid
// only as long as that is unchanged.
const RecordFit* fit_at(const std::vector<RecordFit>& fits, std::size_t j) {
  return j < fits.size() ? &fits[j] : nullptr;
}

// The words in brackets keep the two sides apart even when the year is the base year itself:
// "2000" beside "2000 (base year)".
std::string side_name(const YearEquation& y, const RunDescription& run, bool base) {
  if (!base) return std::to_string(y.year);
  return run.base_year ? std::to_string(*run.base_year) + " (base year)" : "base year";
}

}  // namespace

namespace {

// Replaces the kind number_cell gave, so that an estimate and its standard error can stand in
// separate columns, each with its own kind.
Cell significant_cell(double value, CellKind kind) {
  Cell cell = number_cell(value);
  cell.kind = kind;
  return cell;
}

Column significant_column(std::string head) {
  Column column{std::move(head)};
  column.significant = 4;
  return column;
}

// The decimals of one side's columns of the wage equation, the same for every regressor: enough
// for two significant digits of the smallest standard error (without standard errors, three of
// the smallest coefficient that is not zero), from 0 to 4.
int column_decimals(const std::vector<CoefficientSummary>& coefficients, bool base) {
  // Infinity stands for "none found": the isfinite tests below then pass over a quantity that no
  // regressor supplied.
  double smallest_se = INFINITY;
  double smallest_estimate = INFINITY;
  for (const CoefficientSummary& k : coefficients) {
    const Summary& s = base ? k.base : k.year;
    // A zero must stay out as well as a NaN: its logarithm is minus infinity, which cannot be cast
    // to an int.
    if (std::isfinite(s.se) && s.se > 0) smallest_se = std::min(smallest_se, s.se);
    if (std::isfinite(s.estimate) && s.estimate != 0) {
      smallest_estimate = std::min(smallest_estimate, std::fabs(s.estimate));
    }
  }
  // Kept when the side has neither a usable standard error nor a coefficient other than zero.
  int decimals = 2;
  if (std::isfinite(smallest_se)) {
    // The floor of the logarithm is the place of the first significant digit. A smallest error of
    // 0.034 has floor -2, hence 3 decimals and two digits shown; 12 has floor 1, hence 0 decimals.
    decimals = 1 - static_cast<int>(std::floor(std::log10(smallest_se)));
  } else if (std::isfinite(smallest_estimate)) {
    // One decimal more than for an error, for the third digit: 0.0456 has floor -2, hence 4
    // decimals.
    decimals = 2 - static_cast<int>(std::floor(std::log10(smallest_estimate)));
  }
  // The bounds matter at the extremes: an error of 0.00034 asks for 5 decimals and gets 4, one of
  // 250 asks for -1 and gets 0.
  return std::clamp(decimals, 0, 4);
}

std::string subject_of(const YearEquation& y, const RunDescription& run) {
  return gender_label(run) + ", " + std::to_string(y.year) + " against " + side_name(y, run, true);
}

// Stops inside an open parenthesis: each user appends its own notation for the product terms and
// closes it. It starts in lower case because the document puts "Second step: " before it, while
// the LaTeX note replaces the first letter.
const char* const kSecondStep =
    "least squares of the hourly wage on the design row of each working row: the regressors, "
    "then each times the first-step probability p of the row's hours category (the "
    "control-function terms, ";

const char* const kThresholds =
    "Threshold m: the logit of P(hours < m), fitted over every row of the table; rows below: the "
    "rows with fewer than m hundred hours a year.";

// The threshold logits of both sides, one row per threshold; a side without the threshold's fit
// has no entry.
Table threshold_table(const YearEquation& y) {
  // The columns are left to the caller, which must add three for the year and then three for the
  // base year, in the order of the cells pushed below.
  Table table;
  table.first_head = "Threshold";
  table.labels_right = true;
  for (std::size_t j = 0; j < threshold_count(y); ++j) {
    Row row;
    // Fits are stored from 0, thresholds counted from 1: the fit at index 0 is threshold 1, the
    // logit of P(hours < 1).
    row.label = std::to_string(j + 1);
    for (const RecordFit* fit : {fit_at(y.fits_year, j), fit_at(y.fits_base, j)}) {
      if (fit == nullptr) {
        // Three cells, as many as a fit fills; with fewer, the base year's cells would slide under
        // the year's heads.
        row.cells.insert(row.cells.end(), 3, Cell{CellKind::kAbsent});
        continue;
      }
      row.cells.push_back(count_cell(fit->rows_below));
      row.cells.push_back(count_cell(fit->iterations));
      row.cells.push_back(text_cell(outcome_text(fit->outcome)));
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

}  // namespace

// Long format, one row per year, side and regressor: two years of ten regressors give 40 rows,
// with a year's own side listed in full before its base side.
Table equations_rows(const std::vector<YearEquation>& years, const RunDescription& run) {
  Table table;
  table.first_head = "year";
  for (const char* head :
       {"side", "position", "regressor", "estimate", "se", "replications", "gender", "base_year"}) {
    table.columns.push_back(Column{head});
  }
  // The same flag governs the extra head here and the extra cell in each row, which keeps rows and
  // heads equally long.
  const bool unfinished = !run.unfinished.empty();
  if (unfinished) table.columns.push_back(Column{"note"});
  for (const YearEquation& y : years) {
    for (const bool base : {false, true}) {
      for (std::size_t j = 0; j < y.coefficients.size(); ++j) {
        const CoefficientSummary& c = y.coefficients[j];
        const Summary& s = base ? c.base : c.year;
        Row row;
        row.label = std::to_string(y.year);
        // Same order as the heads above, less "year", which is the row's label. A negative count
        // of replications is written as undefined, not as a number.
        row.cells = {text_cell(base ? "base" : "year"),
                     count_cell(static_cast<double>(j)),
                     text_cell(c.regressor),
                     number_cell(s.estimate),
                     number_cell(s.se),
                     count_cell(s.replications >= 0 ? s.replications : kUndefined),
                     count_cell(run.gender),
                     count_cell(run.base_year)};
        if (unfinished) row.cells.push_back(text_cell(run.unfinished));
        table.rows.push_back(std::move(row));
      }
    }
  }
  return table;
}

// Here one cell holds both the estimate and its standard error, so each side needs a single
// column.
Document equation_document(const YearEquation& y, const RunDescription& run) {
  Document document;
  document.title = "Wage equation, " + std::to_string(y.year);
  document.subject = {verbatim_span(subject_of(y, run))};
  document.header = warning_lines(run);
  Section coefficients;
  Table& table = coefficients.table;
  table.first_head = "Regressor";
  table.labels_as_names = true;
  table.intervals = false;
  table.columns = {Column{side_name(y, run, false)}, Column{side_name(y, run, true)}};
  for (const CoefficientSummary& c : y.coefficients) {
    Row row;
    row.label = c.regressor;
    for (const Summary* s : {&c.year, &c.base}) {
      Cell cell;
      cell.kind = CellKind::kEstimate;
      cell.value = s->estimate;
      cell.se = s->se;
      cell.inference = true;
      row.cells.push_back(cell);
    }
    table.rows.push_back(std::move(row));
  }
  coefficients.notes.push_back(
      {{verbatim_span(std::string("Second step: ") + kSecondStep +
                      "\"p*...\"). \"(c)\": education dummies centred on the sample's shares.")}});
  coefficients.notes.push_back({{verbatim_span("Wage regression: "),
                                 run.wage_regression.empty() ? verbatim_span("not recorded")
                                                             : text_span(run.wage_regression),
                                 verbatim_span(".")}});
  // The name of the coefficient file decides between the two notes: without one, the reader is
  // told that only estimates are shown.
  if (!y.file.empty()) {
    coefficients.notes.push_back(
        {{verbatim_span(standard_errors_words(run) + " in parentheses, from "), code_span(y.file),
          verbatim_span(".")}});
  } else {
    coefficients.notes.push_back(
        {{verbatim_span(replicate_weights_run(run)
                            ? "No coefficient file of replicate estimates: estimates only."
                            : "No coefficient file of bootstrap replications: estimates only.")}});
  }
  document.sections.push_back(std::move(coefficients));

  Section logits;
  logits.title = "Threshold logits of the first step";
  logits.table = threshold_table(y);
  // The year comes first, as in the cells of threshold_table. The side is named in the first head
  // of its three, since this table has no group heads.
  for (const bool base : {false, true}) {
    const std::string side = side_name(y, run, base);
    logits.table.columns.push_back(Column{"Rows below (" + side + ")"});
    logits.table.columns.push_back(Column{"Iterations"});
    Column outcome{"Outcome"};
    outcome.left_aligned = true;
    logits.table.columns.push_back(outcome);
  }
  logits.notes.push_back({{verbatim_span(kThresholds)}});
  document.sections.push_back(std::move(logits));
  return document;
}

// Unlike equation_document, gives the standard error a column of its own, so each side takes two
// columns under a group head.
Document equation_tables(const YearEquation& y, const RunDescription& run) {
  const std::string subject = subject_of(y, run);
  Table coefficients;
  coefficients.small = true;
  coefficients.intervals = false;
  coefficients.first_head = "Regressor";
  coefficients.labels_as_names = true;
  coefficients.short_caption = "Wage equation";
  coefficients.caption = "Wage equation (second step): " + subject;
  coefficients.label = label_stem("wage-equation-" + std::to_string(y.year), run);
  coefficients.groups = {ColumnGroup{side_name(y, run, false), 0, 2},
                         ColumnGroup{side_name(y, run, true), 2, 2}};
  // Without a coefficient file only the head is blank; the column stays, because the groups and
  // the index arithmetic below count on two columns a side.
  const std::string se_head = y.file.empty() ? "" : "(SE)";
  coefficients.columns = {significant_column("Coefficient"), significant_column(se_head),
                          significant_column("Coefficient"), significant_column(se_head)};
  // For a paper: fixed decimals per side's columns rather than significant digits per cell.
  for (int side = 0; side < 2; ++side) {
    // Each side gets its own precision, so a small standard error in the base year does not
    // lengthen the year's figures.
    const int decimals = column_decimals(y.coefficients, side == 1);
    for (int k = 0; k < 2; ++k) {
      // Side 0 owns columns 0 and 1, side 1 columns 2 and 3.
      Column& column = coefficients.columns[static_cast<std::size_t>(2 * side + k)];
      column.significant = -1;
      column.decimals = decimals;
    }
  }
  for (const CoefficientSummary& k : y.coefficients) {
    Row row;
    row.label = k.regressor;
    // Pushes year estimate, year error, base estimate, base error: the order of the four columns
    // above.
    for (const Summary* s : {&k.year, &k.base}) {
      row.cells.push_back(significant_cell(s->estimate, CellKind::kNumber));
      row.cells.push_back(significant_cell(s->se, CellKind::kError));
    }
    coefficients.rows.push_back(std::move(row));
  }
  const auto add = [](Table& table, const std::string& note) {
    table.notes.push_back(Note{NoteMark::kNone, note});
  };
  for (const std::string& warning : warning_notes(run)) add(coefficients, warning);
  // A copy, because the shared constant must keep its lower case; here the text opens the note and
  // needs a capital.
  std::string second_step = kSecondStep;
  second_step[0] = 'L';
  add(coefficients,
      second_step + "p x ...). (c): education dummies centred on the sample's shares.");
  add(coefficients,
      "Wage regression: " +
          (run.wage_regression.empty() ? std::string("not recorded") : run.wage_regression) + ".");
  if (y.file.empty()) {
    add(coefficients, "Point estimates without bootstrap.");
  } else {
    add(coefficients, standard_errors_words(run) + " in parentheses: " +
                          (replicate_weights_run(run)
                               ? "the variance formula of the replicate weights applied to the "
                                 "replicate estimates' coefficients."
                               : "the standard deviation of the replications' coefficients."));
  }

  Table logits = threshold_table(y);
  logits.small = true;
  logits.short_caption = "Threshold logits";
  logits.caption = "Threshold logits of the first step: " + subject;
  logits.label = label_stem("threshold-logits-" + std::to_string(y.year), run);
  // The groups cover columns 0 to 2 and 3 to 5, which the loop below adds in that order.
  logits.groups = {ColumnGroup{side_name(y, run, false), 0, 3},
                   ColumnGroup{side_name(y, run, true), 3, 3}};
  for (int side = 0; side < 2; ++side) {
    logits.columns.push_back(Column{"Rows below"});
    logits.columns.push_back(Column{"Iterations"});
    Column outcome{"Outcome"};
    outcome.left_aligned = true;
    logits.columns.push_back(outcome);
  }
  // The run's warnings, which open the notes of the coefficients, open these too.
  for (const std::string& warning : warning_notes(run)) add(logits, warning);
  add(logits, std::string(kThresholds) +
                  " Outcome of the maximiser: strong (gradient and last step small), weak (only "
                  "the gradient test passed), no improvement, or limit (iteration limit).");

  Document document;
  document.comment = {
      {verbatim_span("Written by earndecomp-report: "), text_span(subject), verbatim_span(".")},
      {verbatim_span("The wage equation and the threshold logits, for \\input; the document needs "
                     "\\usepackage{booktabs,longtable}.")}};
  // Both tables are moved from here on, so their notes, heads and rows must be complete before
  // this point.
  document.sections.push_back(Section{"", {}, std::move(coefficients)});
  document.sections.push_back(Section{"", {}, std::move(logits)});
  return document;
}
