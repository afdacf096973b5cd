/*
 * Lays the report out as a table of typed cells, one row per year and quantity, leaving the text
 * of numbers and gaps to whatever writes the table. The year is the row's label, so the columns
 * and cells both begin with the quantity, and the two lists must keep the same order and length.
 */
#include "report/products/DecompositionRows.h"

#include <cmath>

#include "report/statistics/ReportCautions.h"

Table decomposition_rows(const std::vector<YearReport>& report, const RunDescription& run) {
  Table table;
  table.first_head = "year";
  for (const char* head :
       {"quantity", "estimate", "se", "ci_low", "ci_high", "replications", "gender", "base_year",
        "interval", "flagged", "bias", "bias_ratio", "bias_marked", "unreliable"}) {
    table.columns.push_back(Column{head, {}, false, false});
  }
  const bool noted = any_row_note(report, run);
  if (noted) table.columns.push_back(Column{"note", {}, false, false});
  const bool recorded = !run.records.empty();
  table.flags_known = recorded;
  for (const YearReport& year : report) {
    for (int q = 0; q < kQuantityCount; ++q) {
      const Summary& s = year.quantities[q];
      const bool replicated = s.replications >= 0;
      Row row;
      row.label = std::to_string(year.year);
      row.flagged = year.flagged;
      Cell estimate = number_cell(s.estimate);
      // Tells the writer whether a nan here is a level the estimator produced or an undefined
      // value; the number alone cannot.
      estimate.estimator_nan = estimate_is_reported(year, q);
      row.cells = {text_cell(std::string(quantity_name(q))),
                   estimate,
                   number_cell(s.se),
                   number_cell(s.ci_low),
                   number_cell(s.ci_high),
                   count_cell(replicated ? s.replications : kUndefined),
                   count_cell(run.gender),
                   count_cell(run.base_year),
                   replicated ? text_cell(std::string(interval_name(run.interval))) : Cell{},
                   count_cell(recorded ? (year.flagged ? 1 : 0) : kUndefined),
                   number_cell(s.bias),
                   number_cell(s.bias_ratio),
                   count_cell(std::isnan(s.bias_ratio) ? kUndefined : (s.bias_marked() ? 1 : 0)),
                   count_cell(unreliable_quantity(q) ? 1 : 0)};
      // Uses the same test as the column above, so a row has either 14 cells or, with the note,
      // 15.
      if (noted) row.cells.push_back(text_cell(row_note(year, q, run)));
      table.rows.push_back(std::move(row));
    }
  }
  return table;
}
