/*
 * Sets the observed mean earnings of each year's samples beside the model's fitted means and
 * writes them as CSV, Markdown and LaTeX. sample_fit_rows builds the rows once from the report and
 * the records, and the three writers take that same list. The CSV keeps each row as it is; the
 * other two go through shown_rows, which folds the repeated base side into one row when the
 * compared figures agree. Missing figures travel as NaN or as empty optionals until they are
 * formatted.
 */
#include "report/writers/SampleFitTable.h"

#include <cmath>

#include "report/formats/CsvFormat.h"
#include "report/formats/LatexTable.h"
#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"
#include "report/model/Table.h"
#include "report/statistics/ReportCautions.h"
#include "report/writers/MarkdownWriter.h"

namespace {

// The fitted level a side's observed mean is set against, by its name in the run's chain: r1 or
// r5, L1 or L5 in the reverse one (the same values).
std::string fitted_name(const RunDescription& run, bool base_side) {
  // Positions 0 and 4 are the two ends of the five-level chain, and run.order decides which names
  // they carry.
  return std::string(level_name(base_side ? 4 : 0, run.order));
}

std::string count(const std::optional<int>& n) { return n ? std::to_string(*n) : ""; }

// The base year's side is the same table in every year; it is shown once when every year saw
// it the same.
bool base_sides_agree(const std::vector<SampleFitRow>& rows) {
  // Each later base row is compared with the first, which is enough because equality carries over.
  // With one base row or none there is nothing to disagree, so the result is true.
  const SampleFitRow* first = nullptr;
  for (const SampleFitRow& row : rows) {
    if (!row.base_side) continue;
    if (first == nullptr) {
      first = &row;
      continue;
    }
    const RecordSample& a = first->sample;
    const RecordSample& b = row.sample;
    // NaN never equals itself, so two missing values need their own test; without it, a figure
    // absent in each year would count as a difference and the base side would be repeated.
    const auto same = [](double x, double y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    // The doubles are compared exactly, without a tolerance: even a difference too small to show
    // in the printed tables keeps the base rows apart.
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
  // The pointers lead into `rows`, which must outlive the result and stay unchanged. For years A
  // and B with agreeing base sides the order is base, A, B; otherwise the rows keep their own
  // order: A, base of A, B, base of B.
  std::vector<const SampleFitRow*> out;
  const bool once = base_sides_agree(rows);
  if (once) {
    for (const SampleFitRow& row : rows) {
      if (row.base_side) {
        out.push_back(&row);
        break;
      }
    }
  }
  for (const SampleFitRow& row : rows) {
    // When the base side was put in front above, its rows are skipped here so that it does not
    // appear twice.
    if (!row.base_side || !once) out.push_back(&row);
  }
  return out;
}

// A base side's row is the base year's table.
std::string shown_year(const SampleFitRow& row, const RunDescription& run) {
  // The row's own year is that of the comparison, so a base row takes the run's base year instead.
  // If that is unknown, the year of the comparison is shown.
  return std::to_string(row.base_side && run.base_year ? *run.base_year : row.year);
}

bool any_without_wage(const std::vector<SampleFitRow>& rows) {
  for (const SampleFitRow& row : rows) {
    // A count that was not recorded is taken as 0, so the note about left-out rows appears only
    // when a record states such rows.
    if (row.sample.selected_without_wage.value_or(0) > 0) return true;
  }
  return false;
}

}  // namespace

// Gives each year its own side first and then, if recorded, the base side. Years without a
// recorded survey-year sample are left out, even if the report has estimates for them.
std::vector<SampleFitRow> sample_fit_rows(const std::vector<YearReport>& report,
                                          const std::vector<RunRecord>& records) {
  std::vector<SampleFitRow> rows;
  for (const YearReport& year : report) {
    const RecordYear* entry = nullptr;
    for (const RunRecord& record : records) {
      const auto found = record.years.find(year.year);
      // The first record with a sample for the year supplies both sides, so the two samples of a
      // comparison come from the same record.
      if (found != record.years.end() && found->second.sample_year) {
        entry = &found->second;
        break;
      }
    }
    if (entry == nullptr) continue;
    const double nan = std::nan("");
    // The survey year's observed mean is set against R1 and the base side's against R5. Without a
    // point estimate the fitted value is NaN, and the observed figures are still shown.
    rows.push_back({year.year, false, *entry->sample_year,
                    year.has_point ? year.quantities[kR1].estimate : nan});
    if (entry->sample_base) {
      rows.push_back({year.year, true, *entry->sample_base,
                      year.has_point ? year.quantities[kR5].estimate : nan});
    }
  }
  return rows;
}

// Writes every row, including base sides that repeat from year to year. The year column holds the
// year of the comparison for both sides; the base year has its own column.
std::string sample_fit_csv(const std::vector<SampleFitRow>& rows, const RunDescription& run) {
  std::string csv =
      "year,side,rows,working_rows,weighted_rows,weighted_working_rows,working_rows_without_wage,"
      "observed_mean_earnings,fitted_mean_earnings,fitted_quantity,participation_rate,mean_hours,"
      "gender,base_year";
  csv += unfinished_column(run, true) + "\n";
  const std::string note = unfinished_column(run, false);
  const std::string gender = run.gender ? std::to_string(*run.gender) : "";
  const std::string base_year = run.base_year ? std::to_string(*run.base_year) : "";
  for (const SampleFitRow& row : rows) {
    const RecordSample& s = row.sample;
    // The fitted quantity is named r1 or r5 whatever the run's order, unlike in the other two
    // formats, so the column has the same values for each run. The participation rate stays a
    // fraction here.
    csv += std::to_string(row.year) + (row.base_side ? ",base," : ",year,") + count(s.rows) + ',' +
           count(s.selected_rows) + ',' + csv_number(s.weighted_rows) + ',' +
           csv_number(s.weighted_selected_rows) + ',' + count(s.selected_without_wage) + ',' +
           csv_number(s.mean_earnings) + ',' + csv_number(row.fitted) + ',' +
           (row.base_side ? "r5" : "r1") + ',' + csv_number(s.participation_rate) + ',' +
           csv_number(s.mean_hours) + ',' + gender + ',' + base_year + note + '\n';
  }
  return csv;
}

std::string sample_fit_markdown(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                                const std::vector<YearReport>& report) {
  std::string md = "# Samples and fit\n\n**" + subject_line(run, report) + "**\n\n";
  if (const std::string warnings = markdown_warning_lines(run); !warnings.empty()) {
    md += warnings + "\n";
  }
  md +=
      "| Year | Side | Rows | Working rows | Weighted rows | Weighted working rows | Observed mean "
      "earnings | Fitted mean earnings | Participation rate | Mean hours of workers |\n"
      "|:---|:---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const SampleFitRow* row : shown_rows(rows)) {
    const RecordSample& s = row->sample;
    // The name of the fitted level and the percent sign are added only when there is a number for
    // them to follow. A participation rate of 0.625 is shown as 62.5%.
    md += "| " + shown_year(*row, run) + " | " + (row->base_side ? "base year" : "survey year") +
          " | " + count(s.rows) + " | " + count(s.selected_rows) + " | " +
          fixed_text(s.weighted_rows, 1) + " | " + fixed_text(s.weighted_selected_rows, 1) + " | " +
          fixed_text(s.mean_earnings, 1) + " | " + fixed_text(row->fitted, 1) +
          (std::isnan(row->fitted) ? "" : " (" + fitted_name(run, row->base_side) + ")") + " | " +
          fixed_text(100.0 * s.participation_rate, 1) +
          (std::isnan(s.participation_rate) ? "" : "%") + " | " + fixed_text(s.mean_hours, 2) +
          " |\n";
  }
  md += "\n- " + markdown_text(units_line(run)) + "; hours in hundreds a year.\n";
  md += "- Weighting of the counts and means: " +
        (run.survey_weights.empty() ? std::string("survey weights not recorded")
                                    : "survey weights " + markdown_text(run.survey_weights)) +
        " (every weight 1 without them).\n";
  md +=
      "- Observed mean earnings: the weighted mean of hours times the hourly wage over the rows "
      "(0 for those who do not work), beside the fitted mean of the same quantity (" +
      fitted_name(run, false) + " for the survey year, " + fitted_name(run, true) +
      " for the base year).\n";
  // The agreement test also succeeds on an empty list, so emptiness is tested separately to keep
  // this note out of a table without rows.
  if (base_sides_agree(rows) && !rows.empty()) {
    md += "- The base year's side is the same table in every year and is shown once.\n";
  }
  if (any_without_wage(rows)) {
    md += "- Rows that work but report no wage are left out of the observed mean earnings.\n";
  }
  return md;
}

// Shows the same rows and rounding as the Markdown table, but marks the base side after the year
// instead of in a column of its own, which makes nine columns instead of ten.
std::string sample_fit_latex(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                             const std::vector<YearReport>& report) {
  LatexTable t;
  t.columns = "lrrrrrrrr";
  t.column_count = 9;
  t.small = true;
  t.short_caption = "Samples and fit";
  t.caption = latex_escape("Samples and fit: " + subject_line(run, report));
  t.label = latex_label("sample-fit", run);
  // The upper heading line spans 1 + 2 + 2 + 2 + 1 + 1 = 9 columns. The rules beneath it cover
  // columns 2 to 7 in pairs, so a new column means changing the spans, the rules and column_count
  // together.
  t.head =
      " & \\multicolumn{2}{c}{Rows} & \\multicolumn{2}{c}{Weighted rows} & "
      "\\multicolumn{2}{c}{Mean earnings} & & \\\\\n"
      "\\cmidrule(lr){2-3}\\cmidrule(lr){4-5}\\cmidrule(lr){6-7}\n"
      "Year & All & Working & All & Working & Observed & Fitted & " +
      stacked_head({"Participation", "rate (\\%)"}) + " & " +
      stacked_head({"Mean hours", "of workers"}) + " \\\\\n";
  for (const SampleFitRow* row : shown_rows(rows)) {
    const RecordSample& s = row->sample;
    const std::string fitted = fixed_text(row->fitted, 1);
    // The percent sign stands in the heading, so the cell needs only the number.
    t.body += shown_year(*row, run) + (row->base_side ? " (base)" : "") + " & " + count(s.rows) +
              " & " + count(s.selected_rows) + " & " + fixed_text(s.weighted_rows, 1) + " & " +
              fixed_text(s.weighted_selected_rows, 1) + " & " + fixed_text(s.mean_earnings, 1) +
              " & " + fitted + " & " + fixed_text(100.0 * s.participation_rate, 1) + " & " +
              fixed_text(s.mean_hours, 2) + " \\\\\n";
  }
  std::vector<std::string> notes = warning_notes(run);
  notes.insert(
      notes.end(),
      {"Working rows: weeks and weekly hours above zero. Observed mean earnings: the weighted mean "
       "of hours times the hourly wage over the rows (0 for those who do not work); fitted: the "
       "model's mean of the same quantity, " +
           fitted_name(run, false) + " for a survey year and " + fitted_name(run, true) +
           " for the base year.",
       units_line(run) + "; hours in hundreds a year.",
       "Weighting of the counts and means: " +
           (run.survey_weights.empty() ? std::string("survey weights not recorded")
                                       : "survey weights " + run.survey_weights) +
           " (every weight 1 without them)."});
  if (base_sides_agree(rows) && !rows.empty()) {
    notes.push_back("The base year's row is its own table, the same in every year's comparison.");
  }
  if (any_without_wage(rows)) {
    notes.push_back(
        "Rows that work but report no wage are left out of the observed mean earnings.");
  }
  // Escaping comes last and covers the warnings too, so notes must be added above this loop as
  // plain text; one escaped earlier would be escaped twice.
  for (std::string& note : notes) note = latex_escape(note);
  t.notes = notes;
  return "% Written by earndecomp-report: " + latex_escape(subject_line(run, report)) +
         ".\n% The samples and the fit, for \\input; the document needs "
         "\\usepackage{booktabs,longtable}.\n" +
         latex_longtable(t);
}
