/*
 * Builds the tables of the decomposition and the two documents that carry them. A panel describes
 * a table (its quantities, scale and kind of cell), and panel_table turns that description, the
 * year reports and the run's settings into columns, rows, decimals and notes. decomposition_tables
 * collects the bare tables for LaTeX, while decomposition_document puts them into titled sections
 * with a header and closing notes. Both take the tables from the same functions, so a change to a
 * panel shows in both.
 */
#include "report/products/DecompositionTables.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "report/products/PaperNotes.h"
#include "report/products/ProductLines.h"
#include "report/statistics/ComparisonWording.h"
#include "report/statistics/ReportCautions.h"

namespace {

// The values serve as indexes into the list in panel(), so the order here and there must be the
// same.
enum class PanelKind { kComponents, kShares, kLevels, kLevelsBias, kComponentsBias };

// What sets one table apart from another. The order of quantities is the order of the columns and
// of the cells in each row. With bias set, the cells come from bias_cell and the percent scale is
// not applied to them.
struct Panel {
  PanelKind kind;
  const char* title;  // the caption's first part
  const char* what;   // the label's first part
  std::vector<int> quantities;
  bool percent;
  bool intervals;
  bool bias = false;  // cells show the bootstrap bias and its ratio to the standard error
};

const Panel& panel(PanelKind kind) {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The entries stand in the order of PanelKind; one put in the wrong place would give a
  // table another's title and quantities.
  static const std::vector<Panel> kPanels = {
      {PanelKind::kComponents,
       "Decomposition of the change in mean modelled earnings from the base year",
       "decomposition-components",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       true},
      {PanelKind::kShares,
       "Shares of the total change from the base year (percent)",
       "decomposition-shares",
       {kParticipationShare, kHoursShare, kWageStructureShare, kCompositionShare},
       true,
       true},
      {PanelKind::kLevels,
       "Mean modelled earnings: fitted values and counterfactuals",
       "decomposition-levels",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false},
      {PanelKind::kLevelsBias,
       "Bootstrap bias of the mean modelled earnings",
       "decomposition-levels-bias",
       {kR1, kR2, kR3, kR4, kR5},
       false,
       false,
       true},
      {PanelKind::kComponentsBias,
       "Bootstrap bias of the components of the change",
       "decomposition-components-bias",
       {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution},
       false,
       false,
       true},
  };
  return kPanels.at(static_cast<std::size_t>(kind));
}

bool shows(const Panel& panel, int quantity) {
  return std::find(panel.quantities.begin(), panel.quantities.end(), quantity) !=
         panel.quantities.end();
}

// The head of level k (0..4) in the run's chain, on one line ("r2 base participation") and in the
// lines of a narrow column: the forward chain switches participation first, the reverse one
// (-order 2) the base year's people.
Column level_column(int k, ChainOrder order) {
  using Lines = std::vector<std::string>;
  static const std::array<Lines, 5> kForward{{{"Fitted", "(r1)"},
                                              {"Base", "participation", "(r2)"},
                                              {"Base", "hours", "(r3)"},
                                              {"Base wage", "structure", "(r4)"},
                                              {"Base year", "fitted", "(r5)"}}};
  static const std::array<Lines, 5> kReverse{{{"Fitted", "(L1)"},
                                              {"Base", "people", "(L2)"},
                                              {"Base wage", "structure", "(L3)"},
                                              {"Base", "hours", "(L4)"},
                                              {"Base year", "fitted", "(L5)"}}};
  Column column;
  // The one-line head comes from level_label and the narrow one from the lists above, so a change
  // of wording has to be made in both places. The at() below throws for a k outside 0 to 4.
  column.head = std::string(level_label(k, order));
  column.lines = (order == ChainOrder::kReverse ? kReverse : kForward).at(k);
  return column;
}

// The column of a quantity, marked when the coverage suite found it unreliable.
Column quantity_column(int q, ChainOrder order, bool percent) {
  // Levels leave here, before the unreliable mark and the percent scale are set: they keep the
  // column's defaults for both. The subtraction relies on kR1 to kR5 being consecutive, so that
  // kR3, for example, gives level 2.
  if (q >= kR1 && q <= kR5) return level_column(q - kR1, order);
  Column column;
  switch (q) {
    // A share has the same head as its component; the table's caption tells the two apart.
    case kParticipationShare:
    case kParticipation:
      column.head = "Participation";
      break;
    case kHoursShare:
    case kHours:
      column.head = "Hours";
      break;
    case kWageStructureShare:
    case kWageStructure:
      column.head = "Wage structure";
      column.lines = {"Wage", "structure"};
      break;
    case kCompositionShare:
    case kComposition:
      column.head = "Composition";
      break;
    case kTotalChange:
      column.head = "Total change";
      column.lines = {"Total", "change"};
      break;
    case kHoursDistribution: {
      // The formula depends on the order of the chain, so the head is put together for each run
      // instead of being a fixed text.
      const std::string formula = "(" + std::string(component_formula(q, order)) + ")";
      column.head = "Hours distribution " + formula;
      column.lines = {"Hours", "distribution", formula};
      break;
    }
    default:
      column.head = std::string(quantity_label(q));
  }
  column.unreliable = unreliable_quantity(q);
  column.percent = percent;
  return column;
}

// Shares are kept as fractions and scaled for display here, so 0.25 becomes 25 in a percent table.
// The estimate, its standard error and both ends of the interval must all pass through this, or a
// cell would mix two scales.
double shown(double value, bool percent) { return percent ? value * 100.0 : value; }

// A quantity's estimate with its standard error and interval, and what the cell says of a part
// left out: the standard error's reason when that is left out (the interval goes with it), else,
// in a table that shows intervals, the interval's.
Cell estimate_cell(const YearReport& year, int q, bool intervals, bool percent) {
  const Summary& s = year.quantities[q];
  const std::size_t k = static_cast<std::size_t>(q);
  Cell cell;
  cell.kind = CellKind::kEstimate;
  cell.value = shown(s.estimate, percent);
  cell.se = shown(s.se, percent);
  cell.low = shown(s.ci_low, percent);
  cell.high = shown(s.ci_high, percent);
  cell.estimator_nan = estimate_is_reported(year, q);
  // A negative count of replications means there was no bootstrap. Zero still counts as inference,
  // so such a cell can say why its parts are left out.
  cell.inference = s.replications >= 0;
  cell.point_withheld = year.point_withheld;
  cell.interval_withheld = !year.interval_notes[k].empty();
  // Tested on the unscaled summary, and only where the table shows intervals, since the mark would
  // refer to nothing the reader can see elsewhere.
  cell.outside_interval = intervals && outside_own_interval(s);
  // With intervals shown and no note on the standard error the text is the interval's note; in
  // every other case it is the standard error's, which may be empty.
  cell.text = intervals && year.se_notes[k].empty() ? year.interval_notes[k] : year.se_notes[k];
  return cell;
}

// A bias cell reuses the estimate's fields: value holds the bias and se its ratio to the standard
// error, not a standard error. CellKind::kBias is what tells a reader of the cell which of the two
// it has.
Cell bias_cell(const Summary& s) {
  Cell cell;
  cell.kind = CellKind::kBias;
  cell.value = s.bias;
  cell.se = s.bias_ratio;
  cell.marked = s.bias_marked();
  return cell;
}

Row year_row(const YearReport& year) {
  Row row;
  row.label = std::to_string(year.year);
  row.base = year.is_base_year;
  row.flagged = year.flagged;
  return row;
}

// What the levels are, in the run's order of the chain.
std::string levels_note(ChainOrder order) {
  if (order == ChainOrder::kReverse) {
    return "L1 is the year's fitted mean earnings and L5 the base year's; L2 takes the base "
           "year's people under the year's hours models and wage coefficients; L3 adds the base "
           "year's wage coefficients; L4 also takes the base year's hours, counting a person only "
           "when the year's hours model also puts the person in work.";
  }
  return "r1 is the year's fitted mean earnings and r5 the base year's; r2 counts a person only "
         "when the base year's hours model also puts the person in work; r3 takes the hours "
         "from the base year's hours model; r4 adds the base year's wage coefficients.";
}

// How the components add up to the total change, in the run's order of the chain.
std::string components_note(ChainOrder order) {
  std::string sum = chain_sum(order);
  // The text of chain_sum opens a sentence here, so its first letter is overwritten with a capital
  // T. This needs a text that is not empty and begins with "t"; a new wording there has to keep to
  // that.
  sum[0] = 'T';
  const bool reverse = order == ChainOrder::kReverse;
  return sum + "; hours distribution " + std::string(component_formula(kHoursDistribution, order)) +
         " = " + (reverse ? "hours + participation." : "participation + hours.");
}

// The notes that apply to a table: what its rows and columns hold, then where its standard
// errors and intervals come from, then its flags.
std::vector<Note> panel_notes(const std::vector<YearReport>& report, const RunDescription& run,
                              const Panel& panel) {
  // These facts are gathered over all the years first, because a note describes the whole table:
  // one year with an interval, or one marked bias, is enough to bring its note in. An interval
  // counts as present when its lower end is not nan.
  const bool bootstrap = any_bootstrap(report);
  bool base_row = false;
  bool any_interval = false;
  bool any_marked = false;
  for (const YearReport& year : report) {
    base_row = base_row || year.is_base_year;
    for (int q : panel.quantities) {
      any_interval = any_interval || !std::isnan(year.quantities[q].ci_low);
      any_marked = any_marked || year.quantities[q].bias_marked();
    }
  }
  bool any_unreliable = false;
  for (int q : panel.quantities) any_unreliable = any_unreliable || unreliable_quantity(q);
  // Split 2's note names the split wherever the hours columns are shown, marked or not.
  if (run.split == 2 && shows(panel, kHours)) any_unreliable = true;
  std::vector<Note> notes;
  // Empty texts are dropped here, so the functions that word the notes can return nothing when
  // theirs does not apply, and the callers need no test of their own.
  const auto add = [&notes](const std::string& note) {
    if (!note.empty()) notes.push_back(Note{NoteMark::kNone, note});
  };
  for (const std::string& warning : warning_notes(run)) add(warning);
  const std::string total(component_formula(kTotalChange, run.order));
  switch (panel.kind) {
    case PanelKind::kLevels:
    case PanelKind::kLevelsBias:
      add(levels_note(run.order));
      if (is_gap(run)) add(gap_line(run));
      break;
    case PanelKind::kComponents:
    case PanelKind::kComponentsBias:
      add(components_note(run.order));
      if (is_gap(run)) add(gap_line(run));
      break;
    case PanelKind::kShares:
      add("Each component as a percentage of the total change " + total +
          ", shown only for a year whose total change is at least three standard "
          "errors from zero: elsewhere the shares are ratios to a change that may be "
          "nil and say nothing.");
      break;
  }
  add(units_line(run) + ".");
  add("Weighting: " + weighting_line(run) + ".");
  if (!pit_line(run).empty()) add(pit_line(run) + ".");
  if (!centring_line(run).empty()) add(centring_line(run) + ".");
  const IntervalNoteParts about = interval_note_parts(run);
  // The three cases exclude each other: a bias table explains the bias and its mark, a table with
  // bootstrap explains its parentheses and brackets, and one without says that it holds point
  // estimates.
  if (panel.bias) {
    add(about.bias);
    if (any_marked) add("* bias beyond a quarter of the standard error.");
    if (any_unreliable) add(about.unreliable);
  } else if (bootstrap) {
    std::string se = standard_errors_words(run) + " in parentheses";
    // Brackets are mentioned only when the panel has intervals and at least one was computed.
    // Otherwise the sentence ends after the parentheses, so that the note does not describe
    // something the table lacks.
    se += panel.intervals && any_interval ? ", " + interval_line(run) + " in brackets." : ".";
    add(se);
    if (panel.intervals && any_interval) add(about.kind);
    add(about.errors);
    // A shares panel does not pass this test, since it holds kParticipationShare and not
    // kParticipation; the note goes with the components.
    if (panel.kind != PanelKind::kLevels && any_interval && shows(panel, kParticipation)) {
      add(about.participation);
    }
    if (shows(panel, kHoursDistribution)) add(about.split);
    if (any_unreliable) add(about.unreliable);
    if (panel.kind == PanelKind::kComponents && base_row) add(about.base_row);
  } else {
    add("Point estimates without bootstrap.");
    // The mark is on the hours columns all the same: the estimate carries the split's bias.
    if (any_unreliable) add(about.unreliable);
  }
  if (!panel.bias) {
    bool withheld = false;
    for (const YearReport& year : report) withheld = withheld || year.point_withheld;
    if (withheld) {
      notes.push_back(
          Note{NoteMark::kNoPoint, "no point estimate (the mean of the replications is not one)."});
    }
  }
  // The line is used here as a test: it is empty when no interval was withheld, and then neither
  // the minimums nor the reasons are given.
  if (!withheld_intervals_line(report, run).empty()) {
    add(minimums_note(run));
    if (panel.intervals) {
      std::string why;
      for (const YearReport& year : report) {
        // A year whose shares are left out has no cells to explain, so its reason would point at
        // nothing in the table.
        if (panel.kind == PanelKind::kShares && !share_shown(year)) continue;
        for (int q : panel.quantities) {
          const std::string& note = year.interval_notes[static_cast<std::size_t>(q)];
          // A reason is given only when the interval really is absent, that is, when its lower end
          // is nan as well.
          if (note.empty() || !std::isnan(year.quantities[q].ci_low)) continue;
          // The first reason found stands for the year, and the break keeps the others out. Two
          // years with such gaps give "2004: reason; 2007: reason" in one note.
          why += (why.empty() ? "" : "; ") + std::to_string(year.year) + ": " + note;
          break;
        }
      }
      if (!why.empty()) notes.push_back(Note{NoteMark::kNoInterval, "no interval (" + why + ")."});
    }
  }
  if (panel.intervals) {
    // The estimates marked as outside their own intervals, of the years the table shows.
    std::vector<YearReport> shown_years;
    for (const YearReport& year : report) {
      if (panel.kind != PanelKind::kShares || share_shown(year)) shown_years.push_back(year);
    }
    const std::vector<int> quantities(panel.quantities.begin(), panel.quantities.end());
    // The note quotes numbers, so it gets the factor 100 for a percent table and then agrees with
    // the scaled cells.
    const std::string outside =
        outside_interval_note(shown_years, quantities, panel.percent ? 100.0 : 1.0);
    if (!outside.empty()) notes.push_back(Note{NoteMark::kOutsideInterval, outside});
  }
  if (any_flag(report)) {
    notes.push_back(Note{NoteMark::kFlag,
                         "The run record flags a fit of the year (not strongly converged, or a "
                         "singular regression)."});
  }
  return notes;
}

// Builds any of the panels. Each year adds one row, in the order of the report and even when its
// shares are left out; decomposition_document relies on this when it adds a column by row number.
Table panel_table(const std::vector<YearReport>& report, const RunDescription& run,
                  const Panel& panel) {
  Table table;
  // A gap is negative wherever the other gender earns more: the signs of its estimates and of
  // both ends of its intervals widen every column beyond the text at the normal size.
  table.small = is_gap(run);
  table.short_caption = panel.title;
  table.caption = std::string(panel.title) + ": " + subject_line(run, report);
  table.label = label_stem(panel.what, run);
  table.intervals = panel.intervals;
  table.flags_known = !run.records.empty();
  table.left_out_what = "Shares";
  for (int q : panel.quantities)
    table.columns.push_back(quantity_column(q, run.order, panel.percent));
  std::vector<double> errors;
  std::vector<double> estimates;
  for (const YearReport& year : report) {
    Row row = year_row(year);
    // The row stays in the table and carries the reason in place of its shares; left_out_what
    // above names what is missing.
    if (panel.kind == PanelKind::kShares) row.left_out = share_left_out(year);
    for (int q : panel.quantities) {
      const Summary& s = year.quantities[q];
      // Zero and non-finite standard errors are kept out, as they say nothing about the precision
      // to show. Both lists are on the displayed scale, so a percent table gets its decimals for
      // percentages.
      if (std::isfinite(s.se) && s.se > 0) errors.push_back(shown(s.se, panel.percent));
      if (std::isfinite(s.estimate)) estimates.push_back(shown(s.estimate, panel.percent));
      row.cells.push_back(panel.bias ? bias_cell(s)
                                     : estimate_cell(year, q, panel.intervals, panel.percent));
    }
    table.rows.push_back(std::move(row));
  }
  // One number of decimals serves the whole table. A bias table passes the errors and estimates of
  // its quantities, not the biases, so it is given the same basis as the table of those
  // quantities.
  table.decimals = table_decimals(errors, estimates);
  table.notes = panel_notes(report, run, panel);
  return table;
}

// "k of R" replications used against those asked for (when the record gives them), with what
// fell short or was left out.
std::string replications_text(const YearReport& year) {
  if (!year.has_bootstrap) return "";
  // When the record does not give the number asked for, the number read takes its place, and the
  // "done" part below cannot appear. With 200 asked, 190 read, 3 nan, 1 inf and 4 left out in
  // total, the text is "186 of 200 (190 done, 3 nan, 1 inf left out)".
  const int of = year.replications_asked > 0 ? year.replications_asked : year.replications_read;
  std::string text = std::to_string(year.replications_read - year.replications_left_out()) +
                     " of " + std::to_string(of);
  std::string left_out;
  if (year.replications_read < of) left_out = std::to_string(year.replications_read) + " done";
  std::string dropped;
  if (year.left_out_nan > 0) dropped = std::to_string(year.left_out_nan) + " nan";
  if (year.left_out_inf > 0) {
    dropped += (dropped.empty() ? "" : ", ") + std::to_string(year.left_out_inf) + " inf";
  }
  if (!dropped.empty()) dropped += " left out";
  if (!left_out.empty() && !dropped.empty()) left_out += ", ";
  left_out += dropped;
  if (!left_out.empty()) text += " (" + left_out + ")";
  return text;
}

// The Markdown file's bias table: the levels by their short names and the components side by
// side, without a flag column.
Table bias_overview(const std::vector<YearReport>& report, const RunDescription& run) {
  Table table;
  for (int k = 0; k < 5; ++k)
    table.columns.push_back(Column{std::string(level_name(k, run.order))});
  for (int q : {kTotalChange, kParticipation, kHours, kWageStructure, kComposition}) {
    table.columns.push_back(quantity_column(q, run.order, false));
  }
  table.columns.push_back(Column{"Hours distribution"});
  for (const YearReport& year : report) {
    Row row = year_row(year);
    // Relies on the quantities running from kR1 through the five levels and then the components in
    // the order of the heads above. The hours distribution is added separately, which makes 11
    // cells for 11 columns.
    for (int q = kR1; q <= kComposition; ++q) row.cells.push_back(bias_cell(year.quantities[q]));
    row.cells.push_back(bias_cell(year.quantities[kHoursDistribution]));
    table.rows.push_back(std::move(row));
  }
  return table;
}

// Up to six significant digits for use inside a sentence, so 0.33333333 becomes 0.333333. This is
// for reading only and does not give the same double back, unlike the text in the CSV.
std::string short_number(double value) {
  if (std::isnan(value)) return "";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.6g", value);
  return buffer;
}

// The lines above the tables: first warnings, then what the estimates measure, the kind of
// interval, and last the run record. Lines that do not apply are left out rather than written
// empty.
std::vector<Text> document_header(const std::vector<YearReport>& report,
                                  const RunDescription& run) {
  std::vector<Text> header = warning_lines(run);
  if (is_gap(run)) header.push_back({text_span(gap_line(run))});
  header.push_back({verbatim_span("Weighting: "), text_span(weighting_line(run))});
  header.push_back({text_span(units_line(run))});
  if (!pit_line(run).empty()) header.push_back({text_span(pit_line(run))});
  if (!centring_line(run).empty()) header.push_back({text_span(centring_line(run))});
  // The option is named even without bootstrap files, and the end of the line then says that no
  // intervals are shown.
  header.push_back({verbatim_span("Intervals: " + interval_line(run) + " ("),
                    code_span("--interval " + std::string(interval_name(run.interval))),
                    verbatim_span(std::string(")") + (any_bootstrap(report)
                                                          ? ""
                                                          : "; no bootstrap files, so none are "
                                                            "shown"))});
  // Returns early because the version, the status and the pooled runs are all told as part of the
  // record's lines.
  if (run.records.empty()) {
    header.push_back({verbatim_span("Run record: none found, so no year's fits could be checked")});
    return header;
  }
  Text record{verbatim_span("Run record:")};
  for (const std::string& path : run.records) {
    record.push_back(verbatim_span(" "));
    record.push_back(code_span(path));
  }
  if (!run.program_version.empty()) {
    record.push_back(verbatim_span(", earndecomp "));
    record.push_back(text_span(run.program_version));
  }
  if (!run.status.empty()) {
    record.push_back(verbatim_span(", "));
    record.push_back(text_span(run.status));
  }
  header.push_back(record);
  if (!run.pooled_records.empty()) {
    Text pooled{verbatim_span("Pooled with the replications of:")};
    for (const std::string& path : run.pooled_records) {
      pooled.push_back(verbatim_span(" "));
      pooled.push_back(code_span(path));
    }
    header.push_back(pooled);
  }
  return header;
}

// Collects the notes at the end of the document. Unlike panel_notes, which words the notes of one
// table, this covers all of them and names the years and quantities concerned.
std::vector<Item> document_notes(const std::vector<YearReport>& report, const RunDescription& run) {
  std::vector<Item> notes;
  const auto say = [&notes](const std::string& note) { notes.push_back({{verbatim_span(note)}}); };
  if (!pit_line(run).empty()) notes.push_back({{text_span(pit_line(run) + ".")}});
  if (!centring_line(run).empty()) notes.push_back({{text_span(centring_line(run) + ".")}});
  if (any_bootstrap(report)) {
    for (const std::string& note : interval_notes(run)) say(note);
    // Only years whose shares are displayed may be named in the note on shares, while the note on
    // components covers the whole report. The shares also need the factor 100 to match their
    // table.
    std::vector<YearReport> with_shares;
    for (const YearReport& year : report) {
      if (share_shown(year)) with_shares.push_back(year);
    }
    const std::string outside = outside_interval_note(
        report,
        {kTotalChange, kParticipation, kHours, kWageStructure, kComposition, kHoursDistribution});
    const std::string outside_shares = outside_interval_note(
        with_shares, {kParticipationShare, kHoursShare, kWageStructureShare, kCompositionShare},
        100.0);
    for (const std::string* note : {&outside, &outside_shares}) {
      if (!note->empty()) notes.push_back({{text_span(*note)}, 0, NoteMark::kOutsideInterval});
    }
  } else {
    say("No bootstrap files were given: estimates only, without standard errors or intervals.");
    // The hours columns are marked all the same: the estimate carries the split's bias.
    say(unreliable_note(run));
  }
  for (const YearReport& year : report) {
    std::string marked;
    for (int q = 0; q < kQuantityCount; ++q) {
      // Only marked quantities are listed, each with its ratio, and a year without any gets no
      // line. In the forward chain a year could read "r2 (0.31), hours (-0.4)" after the opening
      // words, if those are the names given.
      if (!year.quantities[q].bias_marked()) continue;
      // A level by its name in the run's chain (L4 in the reverse one), the rest as in the CSV.
      const std::string_view name = q <= kR5 ? level_name(q - kR1, run.order) : quantity_name(q);
      marked += (marked.empty() ? "" : ", ") + std::string(name) + " (" +
                short_number(year.quantities[q].bias_ratio) + ")";
    }
    if (!marked.empty()) {
      say(std::to_string(year.year) +
          ": bootstrap bias beyond a quarter of the standard error (bias / se): " + marked + ".");
    }
  }
  if (!withheld_intervals_line(report, run).empty()) say(minimums_note(run));
  if (any_flag(report)) {
    say("Flagged years (a fit that did not converge strongly, or a singular regression, says the "
        "run record):");
    for (const YearReport& year : report) {
      if (!year.flagged) continue;
      Text line{verbatim_span(std::to_string(year.year) + ":")};
      // A year can be flagged without a recorded reason; the plain word keeps its line from ending
      // at the colon.
      if (year.flags.empty()) line.push_back(verbatim_span(" flagged"));
      for (std::size_t k = 0; k < year.flags.size(); ++k) {
        line.push_back(verbatim_span(k == 0 ? " " : "; "));
        line.push_back(text_span(year.flags[k]));
      }
      notes.push_back({line, 1});
    }
  } else if (!run.records.empty()) {
    say("The run record flags no year: every fit converged strongly and no regression was "
        "singular.");
  }
  for (const YearReport& year : report) {
    if (year.flagged_replications == 0) continue;
    say(std::to_string(year.year) + ": " + std::to_string(year.flagged_replications) +
        (year.recorded_replications > 0 ? " of " + std::to_string(year.recorded_replications)
                                        : std::string()) +
        " bootstrap replications had a fit that did not converge strongly or a singular "
        "regression (run record).");
  }
  return notes;
}

}  // namespace

Table components_table(const std::vector<YearReport>& report, const RunDescription& run) {
  return panel_table(report, run, panel(PanelKind::kComponents));
}

// Builds the table even when every year is left out. The callers test any_share_shown and decide
// what takes its place.
Table shares_table(const std::vector<YearReport>& report, const RunDescription& run) {
  return panel_table(report, run, panel(PanelKind::kShares));
}

Table levels_table(const std::vector<YearReport>& report, const RunDescription& run) {
  return panel_table(report, run, panel(PanelKind::kLevels));
}

// Does not look for a bootstrap itself; both documents add their bias tables only after
// any_bootstrap.
Table levels_bias_table(const std::vector<YearReport>& report, const RunDescription& run) {
  return panel_table(report, run, panel(PanelKind::kLevelsBias));
}

Table components_bias_table(const std::vector<YearReport>& report, const RunDescription& run) {
  return panel_table(report, run, panel(PanelKind::kComponentsBias));
}

// The sections have no titles, since each table brings its own caption and label. keep_own_notes
// has to run after the last section is added, or a later table would keep the shared notes.
Document decomposition_tables(const std::vector<YearReport>& report, const RunDescription& run) {
  Document document;
  document.comment = {
      {verbatim_span("Written by earndecomp-report: "), text_span(subject_line(run, report)),
       verbatim_span(", " + interval_line(run) + ".")},
      {verbatim_span("Tables for \\input; the document needs \\usepackage{booktabs,longtable}.")}};
  document.comment_set_off = true;
  document.sections.push_back(Section{"", {}, components_table(report, run)});
  // A shares table with no year to show is not written (standard output says so).
  if (any_share_shown(report)) {
    document.sections.push_back(Section{"", {}, shares_table(report, run)});
  }
  document.sections.push_back(Section{"", {}, levels_table(report, run)});
  if (any_bootstrap(report)) {
    document.sections.push_back(Section{"", {}, levels_bias_table(report, run)});
    document.sections.push_back(Section{"", {}, components_bias_table(report, run)});
  }
  // What every table shares is said once, in the notes to all tables (notes_<gender>.tex).
  for (Section& section : document.sections) keep_own_notes(section.table, run);
  return document;
}

Document decomposition_document(const std::vector<YearReport>& report, const RunDescription& run) {
  const bool bootstrap = any_bootstrap(report);
  Document document;
  document.title = "Decomposition of the change in mean modelled earnings from the base year";
  document.subject = {verbatim_span(subject_line(run, report))};
  document.header = document_header(report, run);
  if (bootstrap) {
    document.intro = {verbatim_span(standard_errors_words(run) + " in parentheses, " +
                                    interval_line(run) +
                                    " in brackets (see the notes at the end).")};
  }
  // Works on a copy of the levels table, so the extra column appears in this document and not in
  // the LaTeX one. The column and a cell for each row must be added together; row k belongs to
  // year k because panel_table keeps the report's order.
  Table levels = levels_table(report, run);
  levels.columns.push_back(Column{"Replications used"});
  for (std::size_t k = 0; k < report.size(); ++k) {
    levels.rows[k].cells.push_back(text_cell(replications_text(report[k])));
  }
  document.sections.push_back(Section{"Levels", {}, levels});
  document.sections.push_back(Section{
      "Components of the total change " + std::string(component_formula(kTotalChange, run.order)),
      {},
      components_table(report, run)});
  // The section is kept even without a year to show, so a reader finds the reason where the table
  // would be. The LaTeX document drops the table in that case.
  Section shares{"Shares of the total change", {}, shares_table(report, run)};
  if (!any_share_shown(report)) {
    // No year to show: the section says why in the table's place.
    shares.intro = {verbatim_span("Not shown: " + std::string(kNoSharesShown) + ".")};
    shares.without_table = true;
  }
  document.sections.push_back(std::move(shares));
  // One wide table replaces the two bias panels of the LaTeX document. Its explanation is the
  // section's intro, since bias_overview adds no notes.
  if (bootstrap) {
    document.sections.push_back(
        Section{"Bootstrap bias",
                {verbatim_span("Mean of the replications minus the estimate, with its ratio to "
                               "the standard error in parentheses; * where the bias exceeds a "
                               "quarter of the standard error.")},
                bias_overview(report, run)});
  }
  document.notes_title = "Notes";
  document.notes = document_notes(report, run);
  return document;
}
