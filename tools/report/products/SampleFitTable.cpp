/*
 * Turns the per-year sample and fit rows into a raw table, a Markdown document and a LaTeX table.
 * The raw table keeps one line for each input row. The other two take their rows from shown_rows,
 * which folds the base side into one row when base_sides_agree holds, and they repeat that test to
 * decide on the note about it. Several phrases built here are search patterns of gap_phrases in
 * ComparisonWording.cpp, so their exact wording matters beyond these tables.
 */
#include "report/products/SampleFitTable.h"

#include <cmath>

#include "report/model/Table.h"
#include "report/products/ProductLines.h"
#include "report/statistics/ReportCautions.h"

namespace {

// The fitted level a side's observed mean is set against, by its name in the run's chain: r1 or
// r5, L1 or L5 in the reverse one (the same values).
std::string fitted_name(const RunDescription& run, bool base_side) {
  // Levels are counted from zero here: index 0 is the first level (r1 or L1) and index 4 the fifth
  // (r5 or L5).
  return std::string(level_name(base_side ? 4 : 0, run.order));
}

// The base year's side is the same table in every year; it is shown once when every year saw
// it the same.
bool base_sides_agree(const std::vector<SampleFitRow>& rows) {
  // Every later base row is compared with the first one. Without a base row nothing can differ and
  // the result is true, so an empty list also counts as agreeing.
  const SampleFitRow* first = nullptr;
  for (const SampleFitRow& row : rows) {
    if (!row.base_side) continue;
    if (first == nullptr) {
      first = &row;
      continue;
    }
    const RecordSample& a = first->sample;
    const RecordSample& b = row.sample;
    // NaN never equals itself, so two years whose mean is undefined on both sides need the second
    // test to count as the same.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    // The comparison is exact, with no tolerance: a difference in the last digit of one year's
    // value is enough to show the base side of every year.
    if (a.rows != b.rows || a.selected_rows != b.selected_rows ||
        !same(a.weighted_rows, b.weighted_rows) || !same(a.mean_earnings, b.mean_earnings) ||
        !same(a.mean_hours, b.mean_hours) || !same(first->fitted, row.fitted)) {
      return false;
    }
  }
  return true;
}

// The rows the Markdown and LaTeX tables show: the base year's side once (when it agrees), then
// every year's own side.
std::vector<const SampleFitRow*> shown_rows(const std::vector<SampleFitRow>& rows) {
  // The result points into `rows`, so the caller's vector must outlive it and must not be resized
  // meanwhile.
  std::vector<const SampleFitRow*> out;
  const bool once = base_sides_agree(rows);
  if (once) {
    // The first base row stands for all of them and goes ahead of the years' own rows. With two
    // years of two rows each, the tables then show three rows, or all four in input order when the
    // base sides differ.
    for (const SampleFitRow& row : rows) {
      if (row.base_side) {
        out.push_back(&row);
        break;
      }
    }
  }
  for (const SampleFitRow& row : rows) {
    if (!row.base_side || !once) out.push_back(&row);
  }
  return out;
}

// A base side's row is the base year's table.
std::string shown_year(const SampleFitRow& row, const RunDescription& run) {
  // The base year is read only when the run has one; otherwise a base row falls back to its own
  // row's year.
  return std::to_string(row.base_side && run.base_year ? *run.base_year : row.year);
}

// An unset count is taken as zero, so a run that did not record it gets no note about missing
// wages.
bool any_without_wage(const std::vector<SampleFitRow>& rows) {
  for (const SampleFitRow& row : rows) {
    if (row.sample.selected_without_wage.value_or(0) > 0) return true;
  }
  return false;
}

}  // namespace

namespace {

// Gives a numeric cell a text as well, here the name of the fitted level, so that the value and
// its level share one column.
Cell number_with(double value, std::string name) {
  Cell cell = number_cell(value);
  cell.text = std::move(name);
  return cell;
}

// The percent flag does not scale anything here. Callers that set it pass 100 times the rate, so a
// rate of 0.734 goes in as 73.4.
Column fixed_column(std::string head, std::vector<std::string> lines, int decimals,
                    bool percent = false) {
  Column column{std::move(head), std::move(lines)};
  column.decimals = decimals;
  column.percent = percent;
  return column;
}

// The notes under both tables but for their wording of the weighting and the base year's side.
std::string weighting_note(const RunDescription& run) {
  // The LaTeX notes use this string, while sample_fit_document builds the same sentence from
  // spans. A change of wording has to be made in both.
  return "Weighting of the counts and means: " +
         (run.survey_weights.empty() ? std::string("survey weights not recorded")
                                     : "survey weights " + run.survey_weights) +
         " (every weight 1 without them).";
}

}  // namespace

// The base side is repeated here for each year and labelled with the row's own year, not the base
// year, so that side and year together identify a line. The participation rate stays a fraction,
// unlike in the other two outputs.
Table sample_fit_rows_table(const std::vector<SampleFitRow>& rows, const RunDescription& run) {
  Table table;
  table.first_head = "year";
  // The heads must stay in the order of the cells filled below. The year is the row's label and
  // has its head in first_head, so it is not in this list.
  for (const char* head :
       {"side", "rows", "working_rows", "weighted_rows", "weighted_working_rows",
        "working_rows_without_wage", "observed_mean_earnings", "fitted_mean_earnings",
        "fitted_quantity", "participation_rate", "mean_hours", "gender", "base_year"}) {
    table.columns.push_back(Column{head});
  }
  // One flag governs both the extra head and the extra cell, which keeps the rows as wide as the
  // heads.
  const bool unfinished = !run.unfinished.empty();
  if (unfinished) table.columns.push_back(Column{"note"});
  for (const SampleFitRow& row : rows) {
    const RecordSample& s = row.sample;
    Row line;
    line.label = std::to_string(row.year);
    // The fitted quantity is written as r1 or r5 whatever the chain's order, whereas the other
    // outputs call fitted_name and may say L1 or L5.
    line.cells = {text_cell(row.base_side ? "base" : "year"),
                  count_cell(s.rows),
                  count_cell(s.selected_rows),
                  number_cell(s.weighted_rows),
                  number_cell(s.weighted_selected_rows),
                  count_cell(s.selected_without_wage),
                  number_cell(s.mean_earnings),
                  number_cell(row.fitted),
                  text_cell(row.base_side ? "r5" : "r1"),
                  number_cell(s.participation_rate),
                  number_cell(s.mean_hours),
                  count_cell(run.gender),
                  count_cell(run.base_year)};
    if (unfinished) line.cells.push_back(text_cell(run.unfinished));
    table.rows.push_back(std::move(line));
  }
  return table;
}

Document sample_fit_document(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                             const std::vector<YearReport>& report) {
  Document document;
  document.title = "Samples and fit";
  document.subject = {verbatim_span(subject_line(run, report))};
  document.header = warning_lines(run);
  Table table;
  table.columns = {
      Column{"Side"}, Column{"Rows"}, Column{"Working rows"},
      // Weighted counts count people represented: whole numbers.
      fixed_column("Weighted rows", {}, 0), fixed_column("Weighted working rows", {}, 0),
      fixed_column("Observed mean earnings", {}, 1), fixed_column("Fitted mean earnings", {}, 1),
      fixed_column("Participation rate", {}, 1, true),
      fixed_column("Mean hours of workers", {}, 2)};
  table.columns[0].left_aligned = true;
  for (const SampleFitRow* row : shown_rows(rows)) {
    const RecordSample& s = row->sample;
    Row line;
    line.label = shown_year(*row, run);
    // Between the bars of a Markdown table these two names are patterns of gap_phrases, which puts
    // the groups' names in their place for a gap run.
    line.cells = {text_cell(row->base_side ? "base year" : "survey year"),
                  count_cell(s.rows),
                  count_cell(s.selected_rows),
                  number_cell(s.weighted_rows),
                  number_cell(s.weighted_selected_rows),
                  number_cell(s.mean_earnings),
                  number_with(row->fitted, fitted_name(run, row->base_side)),
                  number_cell(100.0 * s.participation_rate),
                  number_cell(s.mean_hours)};
    table.rows.push_back(std::move(line));
  }
  // The table is moved away here, so its rows must be complete. The notes that follow belong to
  // the document and can still be added.
  document.sections.push_back(Section{"", {}, std::move(table)});
  const auto say = [&document](Text text) { document.notes.push_back({std::move(text)}); };
  say({text_span(units_line(run)), verbatim_span("; hours in hundreds a year.")});
  say({verbatim_span("Weighting of the counts and means: "),
       run.survey_weights.empty() ? verbatim_span("survey weights not recorded")
                                  : text_span("survey weights " + run.survey_weights),
       verbatim_span(" (every weight 1 without them).")});
  // The words after each level name are matched literally by gap_phrases. In a gap run of women,
  // "r1 for the survey year, r5 for the base year" becomes "r1 for women, r5 for men".
  say(
      {verbatim_span("Observed mean earnings: the weighted mean of hours times the hourly wage "
                     "over the rows (0 for those who do not work), beside the fitted mean of the "
                     "same quantity (" +
                     fitted_name(run, false) + " for the survey year, " + fitted_name(run, true) +
                     " for the base year).")});
  // The emptiness test is needed because an empty list counts as agreeing, and the note would then
  // speak of a row that is not there.
  if (base_sides_agree(rows) && !rows.empty()) {
    say({verbatim_span("The base year's side is the same table in every year and is shown once.")});
  }
  if (any_without_wage(rows)) {
    say({verbatim_span(
        "Rows that work but report no wage are left out of the observed mean earnings.")});
  }
  return document;
}

Document sample_fit_tables(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                           const std::vector<YearReport>& report) {
  Table table;
  table.small = true;
  table.short_caption = "Samples and fit";
  table.caption = "Samples and fit: " + subject_line(run, report);
  table.label = label_stem("sample-fit", run);
  // Each group gives its first column, counted from zero without the year label, and its width:
  // columns 0-1, 2-3 and 4-5. The last two columns stand outside any group. Adding or moving a
  // column means changing these numbers too.
  table.groups = {ColumnGroup{"Rows", 0, 2}, ColumnGroup{"Weighted rows", 2, 2},
                  ColumnGroup{"Mean earnings", 4, 2}};
  table.columns = {Column{"All"},
                   Column{"Working"},
                   fixed_column("All", {}, 0),
                   fixed_column("Working", {}, 0),
                   fixed_column("Observed", {}, 1),
                   fixed_column("Fitted", {}, 1),
                   fixed_column("Participation rate (%)", {"Participation", "rate (%)"}, 1, true),
                   fixed_column("Mean hours of workers", {"Mean hours", "of workers"}, 2)};
  for (const SampleFitRow* row : shown_rows(rows)) {
    const RecordSample& s = row->sample;
    Row line;
    line.label = shown_year(*row, run);
    // This table has no column for the side, so the flag is what tells a base row from a survey
    // year's row.
    line.base = row->base_side;
    line.cells = {count_cell(s.rows),
                  count_cell(s.selected_rows),
                  number_cell(s.weighted_rows),
                  number_cell(s.weighted_selected_rows),
                  number_cell(s.mean_earnings),
                  number_cell(row->fitted),
                  number_cell(100.0 * s.participation_rate),
                  number_cell(s.mean_hours)};
    table.rows.push_back(std::move(line));
  }
  // The notes are stored in the table itself, so each call must come before the table is moved
  // into the document.
  const auto add = [&table](const std::string& note) {
    table.notes.push_back(Note{NoteMark::kNone, note});
  };
  // Warnings come first among the notes here, while the Markdown document carries them in its
  // header.
  for (const std::string& warning : warning_notes(run)) add(warning);
  // " for a survey year and " is a pattern of gap_phrases, and differs from the phrase in the
  // Markdown note; each has its own entry there.
  add("Working rows: weeks and weekly hours above zero. Observed mean earnings: the weighted mean "
      "of hours times the hourly wage over the rows (0 for those who do not work); fitted: the "
      "model's mean of the same quantity, " +
      fitted_name(run, false) + " for a survey year and " + fitted_name(run, true) +
      " for the base year.");
  add(units_line(run) + "; hours in hundreds a year.");
  add(weighting_note(run));
  if (base_sides_agree(rows) && !rows.empty()) {
    add("The base year's row is its own table, the same in every year's comparison.");
  }
  if (any_without_wage(rows)) {
    add("Rows that work but report no wage are left out of the observed mean earnings.");
  }
  Document document;
  document.comment = {{verbatim_span("Written by earndecomp-report: "),
                       text_span(subject_line(run, report)), verbatim_span(".")},
                      {verbatim_span("The samples and the fit, for \\input; the document needs "
                                     "\\usepackage{booktabs,longtable}.")}};
  document.sections.push_back(Section{"", {}, std::move(table)});
  return document;
}
