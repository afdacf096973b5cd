/*
 * Sets the decomposition's four components side by side for the forward chain, the reverse chain
 * and their average, as a tidy table, a document with one section per component, and a LaTeX table
 * with one block per component. The three builders walk the components by an index c that is
 * shared by the constant arrays and the arrays inside OrderYear, and take the three orders from
 * cells(), whose sequence is also that of the column heads. The averages arrive ready in OrderYear
 * and are not computed here.
 */
#include "report/products/OrderComparison.h"

#include <algorithm>
#include <cmath>

#include "report/products/PaperNotes.h"
#include "report/products/ProductLines.h"
#include "report/statistics/ReportCautions.h"

namespace {

// The three arrays run in parallel with each other and with forward, reverse and average in
// OrderYear: index 2 is wage structure throughout. Reordering one alone would put a component's
// numbers under another's name.
constexpr std::array<int, 4> kComponents{kParticipation, kHours, kWageStructure, kComposition};
constexpr std::array<const char*, 4> kNames{"participation", "hours", "wage_structure",
                                            "composition"};
constexpr std::array<const char*, 4> kLabels{"Participation", "Hours", "Wage structure",
                                             "Composition"};

// A component's three summaries of a year: forward, reverse and their average.
struct OrderCell {
  // The pointers refer into the OrderYear given to cells() and own nothing, so a cell must not
  // outlive that year.
  const char* order;
  const Summary* value;
  const WithheldNotes* withheld;
};

// The sequence forward, reverse, average must agree with the heads "Forward", "Reverse", "Average"
// of the document and the LaTeX table, where cells are matched to columns by position.
std::array<OrderCell, 3> cells(const OrderYear& y, std::size_t c) {
  return {{{"forward", &y.forward[c], &y.forward_withheld[c]},
           {"reverse", &y.reverse[c], &y.reverse_withheld[c]},
           {"average", &y.average[c], &y.average_withheld[c]}}};
}

bool any_withheld(const std::vector<OrderYear>& years) {
  for (const OrderYear& y : years) {
    for (std::size_t c = 0; c < 4; ++c) {
      for (const OrderCell& cell : cells(y, c)) {
        if (!cell.withheld->empty()) return true;
      }
    }
  }
  return false;
}

}  // namespace

// Gives 4 components x 3 orders = 12 rows per year, with the order named in a cell instead of a
// column: 3 years make 36 rows. The base year is written like the others.
Table orders_rows(const std::vector<OrderYear>& years, const RunDescription& run) {
  Table table;
  table.first_head = "year";
  for (const char* head : {"component", "order", "estimate", "se", "ci_low", "ci_high",
                           "replications", "gender", "base_year", "unreliable"}) {
    table.columns.push_back(Column{head});
  }
  // The note column only when something is provisional or withheld, as in the decomposition's
  // CSV, so that the file of an ordinary run keeps its columns.
  const bool noted = !run.unfinished.empty() || any_withheld(years);
  if (noted) table.columns.push_back(Column{"note"});
  for (const OrderYear& y : years) {
    for (std::size_t c = 0; c < 4; ++c) {
      for (const OrderCell& cell : cells(y, c)) {
        const Summary& s = *cell.value;
        Row row;
        row.label = std::to_string(y.year);
        // A negative replication count goes out as undefined. The last cell is 1 for a component
        // that unreliable_quantity names and 0 otherwise, and it is the same in the three orders,
        // as it depends on the component alone.
        row.cells = {text_cell(kNames[c]),
                     text_cell(cell.order),
                     number_cell(s.estimate),
                     number_cell(s.se),
                     number_cell(s.ci_low),
                     number_cell(s.ci_high),
                     count_cell(s.replications >= 0 ? s.replications : kUndefined),
                     count_cell(run.gender),
                     count_cell(run.base_year),
                     count_cell(unreliable_quantity(kComponents[c]) ? 1 : 0)};
        // Follows the same condition as the note column, so that rows and heads stay equally wide;
        // the cell is written even where nothing is withheld.
        if (noted) row.cells.push_back(text_cell(summary_row_note(run, *cell.withheld)));
        table.rows.push_back(std::move(row));
      }
    }
  }
  return table;
}

Document orders_document(const std::vector<OrderYear>& years, const RunDescription& run) {
  Document document;
  document.title = "The decomposition in both orders of the chain";
  document.subject = {verbatim_span(
      std::string(gender_label(run)) +
      (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string()))};
  document.header = warning_lines(run);
  document.header.push_back({verbatim_span(
      "Forward (-order 1): participation, hours, wage structure, composition switched to the "
      "base year in turn; reverse (-order 2): composition first, then wage structure, hours "
      "and participation; average: their mean.")});
  document.header.push_back({text_span(units_line(run))});
  bool any_bootstrap = false;
  for (const OrderYear& y : years) any_bootstrap = any_bootstrap || y.has_bootstrap;
  if (any_bootstrap) {
    document.header.push_back({verbatim_span(
        standard_errors_words(run) + " in parentheses, " + interval_line(run) +
        " in brackets; the replications of the two runs are paired by number (the same "
        "draws).")});
  }
  // The hours component is marked, as in the report's own tables, and in both orders: the
  // reverse chain splits it from participation in the same way.
  RunDescription both_orders = run;
  // The copy differs from run in its order alone and serves the wording of this note; units and
  // intervals still come from run.
  both_orders.order = ChainOrder::kReverse;
  document.header.push_back({verbatim_span(unreliable_note(both_orders))});
  if (any_withheld(years)) document.header.push_back({verbatim_span(minimums_note(run))});
  for (std::size_t c = 0; c < 4; ++c) {
    Section section;
    section.title = kLabels[c];
    section.unreliable = unreliable_quantity(kComponents[c]);
    for (const char* head : {"Forward", "Reverse", "Average"}) {
      section.table.columns.push_back(Column{head});
    }
    for (const OrderYear& y : years) {
      Row row;
      row.label = std::to_string(y.year);
      row.base = y.is_base_year;
      for (const OrderCell& cell : cells(y, c)) {
        row.cells.push_back(summary_cell(*cell.value, *cell.withheld));
      }
      section.table.rows.push_back(std::move(row));
    }
    document.sections.push_back(std::move(section));
  }
  return document;
}

// The decimals are set once from the errors and estimates of both orders and their average, so
// that the columns can be compared digit by digit. A median error of 0.4 gives 1 - floor(-0.40) =
// 2 decimals, hence 0.40.
Document orders_tables(const std::vector<OrderYear>& years, const RunDescription& run) {
  std::vector<double> errors;
  std::vector<double> estimates;
  bool any_bootstrap = false;
  for (const OrderYear& y : years) {
    any_bootstrap = any_bootstrap || y.has_bootstrap;
    for (const std::array<Summary, 4>* values : {&y.forward, &y.reverse, &y.average}) {
      for (const Summary& s : *values) {
        if (std::isfinite(s.se) && s.se > 0) errors.push_back(s.se);
        if (std::isfinite(s.estimate)) estimates.push_back(s.estimate);
      }
    }
  }
  Table table;
  table.decimals = table_decimals(errors, estimates);
  table.short_caption = "The decomposition in both orders of the chain";
  table.caption = "The decomposition in both orders of the chain, " + gender_label(run) +
                  (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string());
  table.label = label_stem("orders", run);
  for (const char* head : {"Forward", "Reverse", "Average"}) table.columns.push_back(Column{head});
  bool any_outside = false;
  for (std::size_t c = 0; c < 4; ++c) {
    Row heading;
    heading.heading = true;
    heading.label = kLabels[c];
    heading.unreliable = unreliable_quantity(kComponents[c]);
    table.rows.push_back(std::move(heading));
    for (const OrderYear& y : years) {
      Row row;
      row.label = std::to_string(y.year);
      row.base = y.is_base_year;
      for (const OrderCell& cell : cells(y, c)) {
        row.cells.push_back(summary_cell(*cell.value, *cell.withheld));
        // Set through back() once the cell is in the row; any_outside gathers the marks of the
        // whole table and decides whether the note that explains them is added.
        row.cells.back().outside_interval = outside_own_interval(*cell.value);
        any_outside = any_outside || row.cells.back().outside_interval;
      }
      table.rows.push_back(std::move(row));
    }
  }
  const auto add = [&table](const std::string& note) {
    table.notes.push_back(Note{NoteMark::kNone, note});
  };
  for (const std::string& warning : warning_notes(run)) add(warning);
  add("Forward (-order 1): participation, hours, wage structure, composition switched to the "
      "base year in turn; reverse (-order 2): composition first, then wage structure, hours and "
      "participation; average: their mean.");
  add(units_line(run) + ".");
  if (any_bootstrap) {
    add(standard_errors_words(run) + " in parentheses, " + interval_line(run) +
        " in brackets; the replications of the two runs are paired by number (the same draws).");
  }
  RunDescription both_orders = run;
  both_orders.order = ChainOrder::kReverse;
  add(unreliable_note(both_orders));
  if (any_withheld(years)) add(minimums_note(run));
  // Takes the same changed copy as the note on unreliable components, so that both calls go by the
  // same chain order; the note on the interval mark is appended after it.
  keep_own_notes(table, both_orders);
  if (any_outside) {
    table.notes.push_back(outside_interval_mark_note());
  }
  Document document;
  document.comment =
      latex_document_comment("the decomposition in both orders, ", gender_label(run));
  // The table is moved out here, so its notes must be complete by now, and add, which refers to
  // it, must not be called later.
  document.sections.push_back(Section{"", {}, std::move(table)});
  return document;
}
