/*
 * Pairs each product with a format: a builder lays out the rows, tables or document, and one
 * printer (csv_table, markdown_document, latex_tables or latex_notes) turns them into text.
 * Nothing is worded or rounded here, so such changes belong in the builder or the printer. The
 * functions share no state and can be called in any order.
 */
#include "report/outputs/Renderings.h"

#include "report/formats/CsvFormat.h"
#include "report/formats/LatexFormat.h"
#include "report/formats/MarkdownFormat.h"
#include "report/products/DecompositionRows.h"
#include "report/products/DecompositionTables.h"
#include "report/products/PaperNotes.h"

// The CSV has its own builder, separate from those of the .md and .tex, so a change to what is
// reported must be checked in all three.
std::string report_csv(const std::vector<YearReport>& report, const RunDescription& run) {
  return csv_table(decomposition_rows(report, run));
}

std::string report_markdown(const std::vector<YearReport>& report, const RunDescription& run) {
  return markdown_document(decomposition_document(report, run));
}

std::string report_latex(const std::vector<YearReport>& report, const RunDescription& run) {
  return latex_tables(decomposition_tables(report, run));
}

std::string report_notes_latex(const std::vector<YearReport>& report, const RunDescription& run) {
  return latex_notes(report_notes_document(report, run));
}

std::string orders_csv(const std::vector<OrderYear>& years, const RunDescription& run) {
  return csv_table(orders_rows(years, run));
}

std::string orders_markdown(const std::vector<OrderYear>& years, const RunDescription& run) {
  return markdown_document(orders_document(years, run));
}

// `groups` must be the list whose size was used to read and summarise the years, as in
// add_detail_outputs; the Markdown and LaTeX versions need the same list.
std::string detail_csv(const std::vector<DetailSummary>& years,
                       const std::vector<std::string>& groups, const RunDescription& run) {
  return csv_table(detail_rows(years, groups, run));
}

std::string detail_markdown(const std::vector<DetailSummary>& years,
                            const std::vector<std::string>& groups, const RunDescription& run) {
  return markdown_document(detail_document(years, groups, run));
}

// The pair is passed on in the order given, so the caller decides which gender is `a`.
std::string both_genders_latex(GenderReport a, GenderReport b) {
  return latex_tables(both_genders_tables(a, b));
}

std::string both_genders_markdown(GenderReport a, GenderReport b) {
  return markdown_document(both_genders_document(a, b));
}

std::string sample_fit_csv(const std::vector<SampleFitRow>& rows, const RunDescription& run) {
  return csv_table(sample_fit_rows_table(rows, run));
}

// Unlike the CSV, this and the LaTeX version also need the year reports.
std::string sample_fit_markdown(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                                const std::vector<YearReport>& report) {
  return markdown_document(sample_fit_document(rows, run, report));
}

std::string sample_fit_latex(const std::vector<SampleFitRow>& rows, const RunDescription& run,
                             const std::vector<YearReport>& report) {
  return latex_tables(sample_fit_tables(rows, run, report));
}

std::string equations_csv(const std::vector<YearEquation>& years, const RunDescription& run) {
  return csv_table(equations_rows(years, run));
}

// Takes a single year, which the caller chooses, while the CSV takes them all.
std::string equation_markdown(const YearEquation& year, const RunDescription& run) {
  return markdown_document(equation_document(year, run));
}

std::string equation_latex(const YearEquation& year, const RunDescription& run) {
  return latex_tables(equation_tables(year, run));
}

// add_order_outputs passes one vector of years to this and to the other two formats, so the three
// files rest on the same comparison.
std::string orders_latex(const std::vector<OrderYear>& years, const RunDescription& run) {
  return latex_tables(orders_tables(years, run));
}

std::string detail_latex(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run) {
  return latex_tables(detail_tables(years, groups, run));
}
