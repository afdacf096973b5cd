/*
 * Turns the yearly contributions of covariate groups to wage structure and composition into a tidy
 * table, a sectioned document, a LaTeX table and a chart of the largest groups. The four builders
 * take the same years and groups and share no state. Position g in groups selects the matching
 * entry in a year's estimate and withheld vectors, so these must have the order of groups and be
 * at least as long. The sums under the groups are computed here from the point estimates alone,
 * which is why they carry no standard error.
 */
#include "report/products/DetailedReport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "report/products/PaperNotes.h"
#include "report/products/ProductLines.h"
#include "report/products/ReportCharts.h"
#include "report/statistics/ReportCautions.h"

namespace {

// Searches both components and stops at the first note that is not empty. One such note is enough
// for the note column or the minimums note, so the answer holds for the whole output and not for a
// year.
bool any_withheld(const std::vector<DetailSummary>& years) {
  for (const DetailSummary& y : years) {
    for (const auto* notes : {&y.wage_structure_withheld, &y.composition_withheld}) {
      for (const WithheldNotes& n : *notes) {
        if (!n.empty()) return true;
      }
    }
  }
  return false;
}

// An empty vector gives 0, and an undefined (NaN) estimate makes the sum NaN instead of being
// skipped, so a partial sum does not pass for the component. The standard errors could not be
// added in this way, as estimates of different groups are in general correlated.
double sum_of_estimates(const std::vector<Summary>& v) {
  double total = 0;
  for (const Summary& s : v) total += s.estimate;
  return total;
}

}  // namespace

// Writes one row per year, component and group, wage structure before composition within a year: 3
// years and 5 groups give 3 x 2 x 5 = 30 rows. The sums are left out, so adding up the rows does
// not count the groups twice.
Table detail_rows(const std::vector<DetailSummary>& years, const std::vector<std::string>& groups,
                  const RunDescription& run) {
  Table table;
  table.first_head = "year";
  for (const char* head : {"component", "group", "estimate", "se", "ci_low", "ci_high",
                           "replications", "gender", "base_year"}) {
    table.columns.push_back(Column{head});
  }
  // The note column only when something is provisional or withheld, as in the decomposition's
  // CSV, so that the file of an ordinary run keeps its columns.
  const bool noted = !run.unfinished.empty() || run.base_centring || any_withheld(years);
  if (noted) table.columns.push_back(Column{"note"});
  for (const DetailSummary& y : years) {
    // Index 0 is wage structure and 1 is composition; values and withheld follow the same test, so
    // that an estimate is not paired with the other component's notes.
    for (int c = 0; c < 2; ++c) {
      const std::vector<Summary>& values = c == 0 ? y.wage_structure : y.composition;
      const std::vector<WithheldNotes>& withheld =
          c == 0 ? y.wage_structure_withheld : y.composition_withheld;
      for (std::size_t g = 0; g < groups.size(); ++g) {
        const Summary& s = values[g];
        Row row;
        row.label = std::to_string(y.year);
        row.cells = {text_cell(c == 0 ? "wage_structure" : "composition"),
                     text_cell(groups[g]),
                     number_cell(s.estimate),
                     number_cell(s.se),
                     number_cell(s.ci_low),
                     number_cell(s.ci_high),
                     count_cell(s.replications >= 0 ? s.replications : kUndefined),
                     count_cell(run.gender),
                     count_cell(run.base_year)};
        // Follows the same condition as the note column, so that rows and heads stay equally wide;
        // the cell is pushed even where the group has nothing withheld.
        if (noted) row.cells.push_back(text_cell(summary_row_note(run, withheld[g])));
        table.rows.push_back(std::move(row));
      }
    }
  }
  return table;
}

Document detail_document(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run) {
  Document document;
  document.title = "Detailed decomposition: wage structure and composition by covariate group";
  document.subject = {verbatim_span(
      std::string(gender_label(run)) +
      (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string()))};
  document.header = warning_lines(run);
  document.header.push_back({text_span(units_line(run))});
  document.header.push_back({verbatim_span("Weighting: "), text_span(weighting_line(run))});
  if (!centring_line(run).empty()) document.header.push_back({text_span(centring_line(run))});
  document.header.push_back({verbatim_span(
      "Each group's contribution to the component; the groups add up to it. The column-3 and "
      "region indicators are normalised (deviations from the group's mean effect, the constant "
      "adjusted), so that they do not depend on the left-out category.")});
  bool any_bootstrap = false;
  for (const DetailSummary& y : years) any_bootstrap = any_bootstrap || y.has_bootstrap;
  // One year with bootstrap is enough for this sentence, since it explains the parentheses and
  // brackets wherever they appear.
  if (any_bootstrap) {
    document.header.push_back({verbatim_span(standard_errors_words(run) + " in parentheses, " +
                                             interval_line(run) + " in brackets.")});
  }
  if (any_withheld(years)) document.header.push_back({verbatim_span(minimums_note(run))});
  for (const DetailSummary& y : years) {
    Section section;
    section.title = std::to_string(y.year) + (y.is_base_year ? " (base)" : "");
    Table& table = section.table;
    table.first_head = "Group";
    table.columns = {Column{"Wage structure"}, Column{"Composition"}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
      Row row;
      row.label = group_label(groups[g], run);
      row.cells = {summary_cell(y.wage_structure[g], y.wage_structure_withheld[g]),
                   summary_cell(y.composition[g], y.composition_withheld[g])};
      table.rows.push_back(std::move(row));
    }
    Row sum;
    sum.label = "sum";
    sum.total = true;
    sum.cells = {number_cell(sum_of_estimates(y.wage_structure)),
                 number_cell(sum_of_estimates(y.composition))};
    table.rows.push_back(std::move(sum));
    document.sections.push_back(std::move(section));
  }
  return document;
}

// Makes two passes over the years: the first collects errors and estimates, because the decimals
// belong to the whole table, and the second fills the rows and finds out whether the note on the
// interval mark is needed.
Document detail_tables(const std::vector<DetailSummary>& years,
                       const std::vector<std::string>& groups, const RunDescription& run) {
  std::vector<double> errors;
  std::vector<double> estimates;
  bool any_bootstrap = false;
  for (const DetailSummary& y : years) {
    any_bootstrap = any_bootstrap || y.has_bootstrap;
    for (const std::vector<Summary>* values : {&y.wage_structure, &y.composition}) {
      for (const Summary& s : *values) {
        // Zero and undefined standard errors are kept out of the median that sets the decimals. A
        // median of 0.012 gives 1 - floor(-1.92) = 3 decimals, hence two significant digits; with
        // no errors at all, a largest estimate of 0.35 gives 2 - floor(-0.46) = 3, hence 0.350.
        if (std::isfinite(s.se) && s.se > 0) errors.push_back(s.se);
        if (std::isfinite(s.estimate)) estimates.push_back(s.estimate);
      }
    }
  }
  Table table;
  table.decimals = table_decimals(errors, estimates);
  table.first_head = "Group";
  table.short_caption = "Detailed decomposition by covariate group";
  table.caption = "Detailed decomposition: wage structure and composition by covariate group, " +
                  gender_label(run) +
                  (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string());
  table.label = label_stem("detailed", run);
  table.columns = {Column{"Wage structure", {"Wage", "structure"}}, Column{"Composition"}};
  bool any_outside = false;
  for (const DetailSummary& y : years) {
    Row heading;
    heading.heading = true;
    heading.label = std::to_string(y.year) + (y.is_base_year ? " (base)" : "");
    table.rows.push_back(std::move(heading));
    for (std::size_t g = 0; g < groups.size(); ++g) {
      Row row;
      row.label = group_label(groups[g], run);
      row.cells = {summary_cell(y.wage_structure[g], y.wage_structure_withheld[g]),
                   summary_cell(y.composition[g], y.composition_withheld[g])};
      // The loop runs over pointers to the year's own summaries, so comparing addresses tells
      // which cell to mark: 0 for wage structure, 1 for composition, as row.cells was filled.
      // Copies of the summaries would break the test.
      for (const Summary* s : {&y.wage_structure[g], &y.composition[g]}) {
        const bool outside = outside_own_interval(*s);
        row.cells[s == &y.wage_structure[g] ? 0 : 1].outside_interval = outside;
        any_outside = any_outside || outside;
      }
      table.rows.push_back(std::move(row));
    }
    // The sums, which are the two components: estimates without inference of their own.
    Row sum;
    sum.label = "sum";
    sum.total = true;
    for (const std::vector<Summary>* values : {&y.wage_structure, &y.composition}) {
      Cell cell(CellKind::kEstimate);
      cell.value = sum_of_estimates(*values);
      sum.cells.push_back(cell);
    }
    table.rows.push_back(std::move(sum));
  }
  // The lambda holds a reference to table, so it must not be called after table is moved into the
  // document below. Notes are appended in the order of the calls, the run's warnings first.
  const auto add = [&table](const std::string& note) {
    table.notes.push_back(Note{NoteMark::kNone, note});
  };
  for (const std::string& warning : warning_notes(run)) add(warning);
  add("Each group's contribution to the component; the groups add up to it. The column-3 and "
      "region indicators are normalised (deviations from the group's mean effect, the constant "
      "adjusted), so that they do not depend on the left-out category.");
  add(units_line(run) + ".");
  if (any_bootstrap) {
    add(standard_errors_words(run) + " in parentheses, " + interval_line(run) + " in brackets.");
  }
  if (any_withheld(years)) add(minimums_note(run));
  add("Weighting: " + weighting_line(run) + ".");
  if (!centring_line(run).empty()) add(centring_line(run) + ".");
  keep_own_notes(table, run);
  if (any_outside) {
    table.notes.push_back(outside_interval_mark_note());
  }
  Document document;
  document.comment = latex_document_comment("the detailed decomposition, ", gender_label(run));
  document.sections.push_back(Section{"", {}, std::move(table)});
  return document;
}

// Ranks the groups, keeps the leading ones and gives them a panel each. The ranking uses the
// chosen component alone, so the charts of the two components may show different groups. Caption,
// footnote and short caption draw on the same cautions and units, so that they agree.
ReportChart detail_chart(const std::vector<DetailSummary>& years,
                         const std::vector<std::string>& groups, const RunDescription& run,
                         bool composition, std::size_t largest) {
  const std::string component = composition ? "Composition" : "Wage structure";
  std::vector<double> size(groups.size(), 0.0);
  bool bands = false;
  for (const DetailSummary& y : years) {
    bands = bands || y.has_bootstrap;
    const std::vector<Summary>& values = composition ? y.composition : y.wage_structure;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      // The sign is ignored, so a large negative contribution ranks as high as a positive one:
      // -0.30 in one year and 0.10 in another give a size of 0.30. Undefined estimates are
      // skipped; a group without a finite one keeps size 0.
      if (std::isfinite(values[g].estimate)) {
        size[g] = std::max(size[g], std::fabs(values[g].estimate));
      }
    }
  }
  std::vector<std::size_t> order(groups.size());
  std::iota(order.begin(), order.end(), 0);
  // Indices are sorted, not the groups, because they must still find the group's values below. The
  // stable sort leaves ties in the order of groups, so the choice is repeatable: sizes 0.1, 0.4,
  // 0.4 with largest 2 give the order 1, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return size[a] > size[b]; });
  order.resize(std::min(largest, order.size()));

  ReportChart out;
  out.name = composition ? "detail-composition" : "detail-wage-structure";
  Chart& chart = out.chart;
  chart.title = component + " by covariate group: " + gender_label(run) +
                (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string());
  chart.subtitle = "The " + std::to_string(order.size()) +
                   " groups with the largest contributions in any year" +
                   (bands ? ", with " + interval_line(run) : "");
  chart.x_title = "Survey year";
  // In the report's unit, as the value axes of the other charts.
  chart.y_title = "Contribution to " + std::string(composition ? "composition" : "wage structure") +
                  " (" + chart_unit(run) + ")";
  chart.band_label = interval_line(run);
  // The run's warnings open the caption and the footnote, as in every chart, and so do the years
  // whose bands are withheld for too few replications.
  std::vector<std::string> cautions = chart_cautions({}, run);
  std::vector<int> withheld_years;
  for (const DetailSummary& y : years) {
    const std::vector<WithheldNotes>& notes =
        composition ? y.composition_withheld : y.wage_structure_withheld;
    // Looks at the plotted groups alone, since a band withheld elsewhere is not missing from this
    // chart. The break enters a year once, however many of its groups are affected.
    for (std::size_t g : order) {
      if (!notes[g].interval.empty()) {
        withheld_years.push_back(y.year);
        break;
      }
    }
  }
  if (const std::string line = withheld_intervals_line(withheld_years, run); !line.empty()) {
    cautions.push_back(line + ".");
  }
  chart.footnote = footnote_with(cautions, units_line(run));
  const int quantity = composition ? kComposition : kWageStructure;
  std::string span;
  // Takes the first and last entries, which assumes that the years come in ascending order: 1976
  // to 1980 gives ", 1976–1980", a single year ", 1976", and no years leave the text empty.
  if (!years.empty()) {
    span = ", " + std::to_string(years.front().year) +
           (years.size() > 1 ? "\u2013" + std::to_string(years.back().year) : std::string());
  }
  out.caption = cautions;
  out.caption.push_back(
      component + " by covariate group, " + gender_label(run) +
      (run.base_year ? ", base year " + std::to_string(*run.base_year) : std::string()) + span +
      ": the contributions of the " + std::to_string(order.size()) + " of " +
      std::to_string(groups.size()) +
      " groups with the largest contribution in any year, one panel each, on its own scale with "
      "zero marked; the contributions of all the groups add up to the component, " +
      component_panel_label(quantity, run.order, false) + ".");
  out.caption.push_back(units_line(run) + ".");
  out.caption.push_back(bands ? "Bands are their " + interval_line(run) + " from the replications."
                              : std::string("Point estimates without bootstrap."));
  out.caption.push_back("Weighting: " + weighting_line(run) + ".");
  out.figure.cautions = cautions;
  out.figure.shown = chart.title + span;
  out.figure.unit = units_line(run);
  if (bands) out.figure.intervals = "Bands: " + interval_line(run) + " from the replications";
  for (const DetailSummary& y : years) chart.years.push_back(y.year);
  for (std::size_t g : order) {
    ChartPanel panel;
    panel.label = group_label(groups[g], run);
    panel.include_zero = true;
    for (const DetailSummary& y : years) {
      const Summary& v = (composition ? y.composition : y.wage_structure)[g];
      panel.values.push_back(v.estimate);
      // The test is for the chart as a whole, not for the year: low and high get an entry for each
      // year or stay empty, so they keep in step with values even when one year lacks bootstrap.
      if (bands) {
        panel.low.push_back(v.ci_low);
        panel.high.push_back(v.ci_high);
      }
    }
    chart.panels.push_back(std::move(panel));
  }
  return out;
}
