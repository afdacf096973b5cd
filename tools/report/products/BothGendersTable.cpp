#include "report/products/BothGendersTable.h"

#include <cmath>
#include <map>
#include <utility>

#include "report/model/Table.h"
#include "report/products/PaperNotes.h"
#include "report/products/ProductLines.h"
#include "report/statistics/ReportCautions.h"

namespace {

// Men first, as the label and the file names list them.
void order(GenderReport& a, GenderReport& b) {
  if (a.run->gender.value_or(3) > b.run->gender.value_or(3)) std::swap(a, b);
}

const YearReport* year_of(const GenderReport& g, int year) {
  for (const YearReport& y : *g.report) {
    if (y.year == year) return &y;
  }
  return nullptr;
}

std::vector<int> all_years(const GenderReport& a, const GenderReport& b) {
  std::map<int, bool> years;
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) years[y.year] = true;
  }
  std::vector<int> out;
  for (const auto& [year, _] : years) out.push_back(year);
  return out;
}

// The standard errors by their method when the two runs share it; each gender's otherwise.
std::string both_standard_errors_words(const GenderReport& a, const GenderReport& b) {
  if (a.run->variance_method == b.run->variance_method) return standard_errors_words(*a.run);
  return "Standard errors (" + gender_label(*a.run) + ": " + a.run->variance_method + "; " +
         gender_label(*b.run) + ": " + b.run->variance_method + ")";
}

// The run whose note of the hours component says the most: of the reverse chain when either is.
const RunDescription& reverse_if_either(const GenderReport& a, const GenderReport& b) {
  return b.run->order == ChainOrder::kReverse ? *b.run : *a.run;
}

// The warnings of both runs (an unfinished run, years without a point estimate), each named by
// its gender, as every output gives its run's before its numbers.
std::vector<std::string> both_warning_notes(const GenderReport& a, const GenderReport& b) {
  std::vector<std::string> notes = warning_notes(*a.run, gender_label(*a.run));
  for (std::string& note : warning_notes(*b.run, gender_label(*b.run))) {
    notes.push_back(std::move(note));
  }
  return notes;
}

// Whether either run leaves out a point estimate, or a standard error for too few replications,
// of a component this table shows.
struct Withheld {
  bool point = false;
  bool se = false;
};

Withheld withheld_of(const GenderReport& a, const GenderReport& b) {
  Withheld w;
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) {
      for (int q = kTotalChange; q <= kComposition; ++q) {
        w.point = w.point || (y.point_withheld && std::isnan(y.quantities[q].estimate));
        w.se = w.se || !y.se_notes[static_cast<std::size_t>(q)].empty();
      }
    }
  }
  return w;
}

// How the components add up to the total change, in each run's order of the chain: once when the
// two runs share it, else for each gender.
std::string chain_note(const GenderReport& a, const GenderReport& b) {
  const auto capital = [](std::string text) {
    text[0] = 'T';
    return text;
  };
  if (a.run->order == b.run->order) return capital(chain_sum(a.run->order));
  const auto of = [&](const GenderReport& g) {
    return gender_label(*g.run) + " (" +
           (g.run->order == ChainOrder::kReverse ? "reverse order" : "forward order") +
           "): " + chain_sum(g.run->order);
  };
  return of(a) + "; " + of(b);
}

std::string base_text(const GenderReport& g) {
  return g.run->base_year ? "base year " + std::to_string(*g.run->base_year)
                          : "base year not given";
}

std::string year_span_of(const std::vector<int>& years) {
  if (years.empty()) return "no years";
  return years.front() == years.back()
             ? std::to_string(years.front())
             : std::to_string(years.front()) + "\u2013" + std::to_string(years.back());
}

// The second gender's change less the first's, with the standard error of a difference of two
// independent estimates (the two runs draw their replications independently): sqrt(se_a^2 +
// se_b^2).
Cell gender_difference(const Summary& a, const Summary& b) {
  Cell cell(CellKind::kEstimate);
  cell.value = b.estimate - a.estimate;
  cell.se = std::sqrt(a.se * a.se + b.se * b.se);
  cell.inference = a.replications >= 0 && b.replications >= 0;
  return cell;
}

Cell estimate_of(const Summary& s) {
  Cell cell(CellKind::kEstimate);
  cell.value = s.estimate;
  cell.se = s.se;
  cell.inference = s.replications >= 0;
  return cell;
}

// The table under the table of both genders: each gender's change in the hours distribution
// (r1 - r3, which the split's fragility leaves reliable) and, for the total change and each
// component, the second gender's less the first's with its standard error.
Table differences_of_both(const GenderReport& a, const GenderReport& b,
                          const std::vector<int>& years, int decimals) {
  Table table;
  table.small = true;
  table.narrow = true;
  table.intervals = false;
  table.decimals = decimals;
  const std::string first = gender_label(*a.run);
  const std::string second = gender_label(*b.run);
  table.short_caption = "Differences between the genders";
  table.caption = "Change in the hours distribution and differences between the genders (" +
                  second + " less " + first + "): " + base_text(a) + ", " + year_span_of(years);
  table.label =
      "decomposition-differences-" + gender_slug(*a.run) + "-" + gender_slug(*b.run) + "-" +
      (a.run->base_year ? std::to_string(*a.run->base_year) : std::string("base-unknown"));
  table.groups = {
      ColumnGroup{"Hours distribution (" +
                      std::string(component_formula(kHoursDistribution, a.run->order)) + ")",
                  0, 2},
      ColumnGroup{second + " less " + first, 2, 5}};
  table.columns = {Column{first},
                   Column{second},
                   Column{"Total change", {"Total", "change"}},
                   Column{"Participation", {"Partici-", "pation"}},
                   Column{"Hours", {"Hours"}, true},
                   Column{"Wage structure", {"Wage", "structure"}},
                   Column{"Composition", {"Compo-", "sition"}}};
  for (const int year : years) {
    const YearReport* x = year_of(a, year);
    const YearReport* y = year_of(b, year);
    Row row;
    row.label = std::to_string(year);
    row.cells.push_back(x ? estimate_of(x->quantities[kHoursDistribution]) : Cell());
    row.cells.push_back(y ? estimate_of(y->quantities[kHoursDistribution]) : Cell());
    for (int q = kTotalChange; q <= kComposition; ++q) {
      row.cells.push_back(x && y ? gender_difference(x->quantities[q], y->quantities[q]) : Cell());
    }
    table.rows.push_back(std::move(row));
  }
  table.notes = {
      Note{NoteMark::kNone,
           "Hours distribution: participation and hours together, the change that does not "
           "depend on the two participation models' agreement. Differences: " +
               second + "'s change less " + first +
               "'s, each against its own base year's table; the standard error of a difference is "
               "the square root of the sum of the two squared standard errors, the two runs' "
               "replications being independent."},
      Note{NoteMark::kNone, units_line(*a.run) + "."}};
  return table;
}

}  // namespace

std::string both_genders_slug(const GenderReport& a, const GenderReport& b) {
  GenderReport x = a;
  GenderReport y = b;
  order(x, y);
  return gender_slug(*x.run) + "_" + gender_slug(*y.run);
}

namespace {

// The table's columns: the components of one gender, then of the other, under the gender's head;
// the hours component is marked, as in each gender's own table (unreliable_quantity).
void add_columns(Table& table, const GenderReport& g) {
  const std::string who = gender_label(*g.run);
  table.groups.push_back(ColumnGroup{who, static_cast<int>(table.columns.size()), 5});
  table.columns.push_back(Column{who + ": total change", {"Total", "change"}});
  table.columns.push_back(Column{who + ": participation", {"Partici-", "pation"}});
  table.columns.push_back(Column{who + ": hours", {"Hours"}, true});
  table.columns.push_back(Column{who + ": wage structure", {"Wage", "structure"}});
  table.columns.push_back(Column{who + ": composition", {"Compo-", "sition"}});
}

// One line per year of either run: each gender's components with their standard errors (the
// intervals stay in each gender's own table), empty where a run has no such year.
Table components_of_both(const GenderReport& a, const GenderReport& b) {
  Table table;
  add_columns(table, a);
  add_columns(table, b);
  table.intervals = false;
  std::vector<double> errors;
  std::vector<double> estimates;
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) {
      for (int q = kTotalChange; q <= kComposition; ++q) {
        const Summary& s = y.quantities[q];
        if (std::isfinite(s.se) && s.se > 0) errors.push_back(s.se);
        if (std::isfinite(s.estimate)) estimates.push_back(s.estimate);
      }
    }
  }
  table.decimals = table_decimals(errors, estimates);
  for (const int year : all_years(a, b)) {
    Row row;
    row.label = std::to_string(year);
    row.base = year_of(a, year) != nullptr && year_of(a, year)->is_base_year;
    for (const GenderReport* g : {&a, &b}) {
      const YearReport* y = year_of(*g, year);
      for (int q = kTotalChange; q <= kComposition; ++q) {
        if (y == nullptr) {
          row.cells.emplace_back();
          continue;
        }
        const Summary& s = y->quantities[q];
        Cell cell;
        cell.kind = CellKind::kEstimate;
        cell.value = s.estimate;
        cell.se = s.se;
        cell.estimator_nan = estimate_is_reported(*y, q);
        cell.point_withheld = y->point_withheld;
        cell.inference = true;
        // The year the gender's run record flags: its total change carries the mark.
        cell.flagged = q == kTotalChange && y->flagged;
        // As the gender's own table of the levels says it (the intervals are not shown here).
        cell.text = y->se_notes[static_cast<std::size_t>(q)];
        row.cells.push_back(cell);
      }
    }
    table.rows.push_back(std::move(row));
  }
  return table;
}

bool any_flagged(const GenderReport& a, const GenderReport& b) {
  return any_flag(*a.report) || any_flag(*b.report);
}

bool any_base_row(const GenderReport& a, const GenderReport& b) {
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) {
      if (y.is_base_year) return true;
    }
  }
  return false;
}

bool any_bootstrap_of(const GenderReport& a, const GenderReport& b) {
  return any_bootstrap(*a.report) || any_bootstrap(*b.report);
}

std::vector<RunSetting> settings_of(const GenderReport& g) {
  bool bootstrap = false;
  for (const YearReport& y : *g.report) bootstrap = bootstrap || y.has_bootstrap;
  return numbers_settings(*g.run, bootstrap);
}

// "Men's run: weighting: ...; PIT values: drawn; ...": what each gender's numbers rest on, since
// the table sets two runs side by side and neither run's own notes are beside it.
std::string settings_line(const GenderReport& g) {
  return gender_label(*g.run) + "'s run: " + settings_sentence(settings_of(g));
}

// Said when the two runs differ in a setting that changes the numbers; empty when they agree.
std::string settings_difference(const GenderReport& a, const GenderReport& b) {
  const std::vector<std::string> names = differing_settings(settings_of(a), settings_of(b));
  if (names.empty()) return "";
  std::string differing;
  for (std::size_t k = 0; k < names.size(); ++k) {
    differing += (k == 0 ? "the " : k + 1 == names.size() ? " and the " : ", the ") + names[k];
  }
  return "The two runs differ in " + differing +
         (names.size() == 1 ? ", a setting that changes" : ", settings that change") +
         " the numbers: the genders' columns are not estimated alike, and comparing them may "
         "mislead.";
}

}  // namespace

Document both_genders_tables(GenderReport a, GenderReport b) {
  order(a, b);
  const std::vector<int> years = all_years(a, b);
  const std::string base = base_text(a);
  Table table = components_of_both(a, b);
  table.small = true;
  table.narrow = true;
  table.first_head = "Year";
  table.short_caption = "Decomposition of the change from the base year, men and women";
  table.caption =
      "Decomposition of the change in mean modelled earnings from the base year, men and women: " +
      base + ", " + year_span_of(years);
  table.label =
      "decomposition-components-" + gender_slug(*a.run) + "-" + gender_slug(*b.run) + "-" +
      (a.run->base_year ? std::to_string(*a.run->base_year) : std::string("base-unknown"));
  const auto add = [&table](const std::string& note) {
    table.notes.push_back(Note{NoteMark::kNone, note});
  };
  for (const std::string& note : both_warning_notes(a, b)) add(note);
  add(chain_note(a, b) + "; each gender against its own base year's table.");
  add(units_line(*a.run) + ".");
  add(settings_line(a) + ".");
  add(settings_line(b) + ".");
  if (const std::string difference = settings_difference(a, b); !difference.empty()) {
    add(difference);
  }
  if (any_bootstrap_of(a, b)) {
    add(both_standard_errors_words(a, b) +
        " in parentheses; the intervals are in each gender's own table of the components.");
  } else {
    add("Point estimates without bootstrap.");
  }
  add(unreliable_note(reverse_if_either(a, b)));
  if (any_base_row(a, b)) {
    add("The base year's own row compares the base year with itself: its changes are zero by "
        "definition.");
  }
  const Withheld withheld = withheld_of(a, b);
  if (withheld.point) {
    table.notes.push_back(
        Note{NoteMark::kNoPoint, "no point estimate (the mean of the replications is not one)."});
  }
  if (withheld.se) add(minimums_note(*a.run));
  // What each gender's notes file says in full (the intervals, the bias) is left to it.
  keep_own_notes(table, reverse_if_either(a, b));
  if (any_flagged(a, b)) {
    table.notes.push_back(Note{NoteMark::kFlag,
                               "The gender's run record flags a fit of the year (not strongly "
                               "converged, or a singular regression); see that gender's notes."});
  }
  Document document;
  document.comment = latex_document_comment("both genders, ", base);
  const int decimals = table.decimals;
  document.sections.push_back(Section{"", {}, std::move(table)});
  document.sections.push_back(Section{"", {}, differences_of_both(a, b, years, decimals)});
  return document;
}

Document both_genders_document(GenderReport a, GenderReport b) {
  order(a, b);
  const std::vector<int> years = all_years(a, b);
  Document document;
  document.title = "Decomposition of the change from the base year, " + gender_label(*a.run) +
                   " and " + gender_label(*b.run);
  document.subject = {verbatim_span(gender_label(*a.run) + " and " + gender_label(*b.run) + ", " +
                                    base_text(a) + ", " + year_span_of(years))};
  for (const GenderReport* g : {&a, &b}) {
    const std::string who = gender_label(*g->run);
    for (Text& line : warning_lines(*g->run, who)) document.header.push_back(std::move(line));
  }
  document.header.push_back({text_span(settings_line(a))});
  document.header.push_back({text_span(settings_line(b))});
  if (const std::string difference = settings_difference(a, b); !difference.empty()) {
    document.header.push_back({text_span(difference)});
  }
  document.sections.push_back(Section{"", {}, components_of_both(a, b)});
  document.notes.push_back(
      {{text_span(units_line(*a.run)),
        verbatim_span(". " + both_standard_errors_words(a, b) + " in parentheses.")}});
  if (any_flagged(a, b)) {
    document.notes.push_back({{verbatim_span("The gender's run record flags a fit of the year (not "
                                             "strongly converged, or a singular regression); see "
                                             "that gender's report.")},
                              0,
                              NoteMark::kFlag});
  }
  document.notes.push_back({{verbatim_span(unreliable_note(reverse_if_either(a, b)))}});
  return document;
}
