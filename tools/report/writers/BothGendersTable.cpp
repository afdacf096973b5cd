/*
 * Sets the decompositions of two runs side by side, as a LaTeX longtable or as a Markdown table.
 * Both writers first put the two reports in gender order, then take the union of their years and
 * fill five components per gender for each year, leaving cells blank where one report lacks the
 * year. The notes and warnings of both runs go with the numbers. LaTeX puts standard errors on a
 * line of their own with decimals shared by the table, while Markdown keeps them in the cell.
 */
#include "report/writers/BothGendersTable.h"

#include <cmath>
#include <map>
#include <utility>

#include "report/formats/LatexTable.h"
#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"
#include "report/model/Table.h"
#include "report/statistics/ReportCautions.h"
#include "report/writers/MarkdownWriter.h"

namespace {

// Men first, as the label and the file names list them.
void order(GenderReport& a, GenderReport& b) {
  // A run without a gender counts as 3 and so goes after codes 1 and 2. The comparison is strict,
  // so two runs with equal codes keep the caller's order.
  if (a.run->gender.value_or(3) > b.run->gender.value_or(3)) std::swap(a, b);
}

// The pointer leads into the report itself and is null when this gender lacks the year; callers
// must test it before use.
const YearReport* year_of(const GenderReport& g, int year) {
  for (const YearReport& y : *g.report) {
    if (y.year == year) return &y;
  }
  return nullptr;
}

std::vector<int> all_years(const GenderReport& a, const GenderReport& b) {
  // The map removes years found in both reports and sorts the rest; year_span_of relies on that
  // order.
  std::map<int, bool> years;
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) years[y.year] = true;
  }
  std::vector<int> out;
  for (const auto& [year, _] : years) out.push_back(year);
  return out;
}

// Empty text must stay empty, because a bare pair of dollar signs would open display math in
// LaTeX.
std::string math(const std::string& text) { return text.empty() ? "" : "$" + text + "$"; }

// The run whose note of the hours component says the most: of the reverse chain when either is.
const RunDescription& reverse_if_either(const GenderReport& a, const GenderReport& b) {
  return b.run->order == ChainOrder::kReverse ? *b.run : *a.run;
}

// The warnings of both runs (an unfinished run, years without a point estimate), each named by
// its gender, as every output gives its run's before its numbers.
std::vector<std::string> both_warning_notes(const GenderReport& a, const GenderReport& b) {
  // gender_label names the run in front of its warnings, so that a reader can tell which half of
  // the table they concern.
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
        // Both conditions count: a withheld year whose estimate is still a number prints that
        // number, so it alone does not call for the n/a note. The writer's cells use the same
        // test, which keeps note and cells in step.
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
    // Overwrites the first character whatever it is, so the text must not be empty and must start
    // with a lower-case t.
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
  // Takes the ends of a sorted list, so gaps do not show: 1980, 1990 and 2000 give 1980–2000, and
  // a single year stands alone.
  return years.front() == years.back()
             ? std::to_string(years.front())
             : std::to_string(years.front()) + "\u2013" + std::to_string(years.back());
}

}  // namespace

std::string both_genders_slug(const GenderReport& a, const GenderReport& b) {
  // Works on copies because order swaps its arguments in place; the slug is therefore the same
  // whichever way round the two genders are passed.
  GenderReport x = a;
  GenderReport y = b;
  order(x, y);
  return gender_slug(*x.run) + "_" + gender_slug(*y.run);
}

std::string both_genders_latex(GenderReport a, GenderReport b) {
  order(a, b);
  const std::vector<int> years = all_years(a, b);
  std::vector<double> errors;
  std::vector<double> estimates;
  bool any_bootstrap = false;
  for (const GenderReport* g : {&a, &b}) {
    for (const YearReport& y : *g->report) {
      any_bootstrap = any_bootstrap || y.has_bootstrap;
      for (int q = kTotalChange; q <= kComposition; ++q) {
        const Summary& s = y.quantities[q];
        // Only positive standard errors help to choose the decimals, as a zero has no size to go
        // by. Estimates of zero are passed on.
        if (std::isfinite(s.se) && s.se > 0) errors.push_back(s.se);
        if (std::isfinite(s.estimate)) estimates.push_back(s.estimate);
      }
    }
  }
  const int decimals = table_decimals(errors, estimates);
  LatexTable t;
  // One column for the year and five for each gender, 1 + 2 x 5 = 11. The loops from kTotalChange
  // to kComposition must fill exactly these.
  t.columns = "lrrrrrrrrrr";
  t.column_count = 11;
  t.small = true;
  t.column_gap = "2pt";
  // The caption, the label and the opening comment name the first run's base year alone, so the
  // table presumes that the two runs share it.
  const std::string base = base_text(a);
  t.short_caption = "Decomposition of the change from the base year, men and women";
  t.caption = latex_escape(
      "Decomposition of the change in mean modelled earnings from the base "
      "year, men and women: " +
      base + ", " + year_span_of(years));
  t.label = "tab:decomposition-components-" + gender_slug(*a.run) + "-" + gender_slug(*b.run) +
            "-" +
            (a.run->base_year ? std::to_string(*a.run->base_year) : std::string("base-unknown"));
  // The hours component is marked, as in each gender's own table (unreliable_quantity).
  const std::string heads = stacked_head({"Total", "change"}) + " & " +
                            stacked_head({"Partici-", "pation"}) + " & Hours$^{!}$ & " +
                            stacked_head({"Wage", "structure"}) + " & " +
                            stacked_head({"Compo-", "sition"});
  // The year is column 1, so the genders span 2 to 6 and 7 to 11. A change in the number of
  // components has to change these ranges, the spans and the column string together.
  t.head = " & \\multicolumn{5}{c}{" + gender_label(*a.run) + "} & \\multicolumn{5}{c}{" +
           gender_label(*b.run) + "} \\\\\n\\cmidrule(lr){2-6}\\cmidrule(lr){7-11}\nYear & " +
           heads + " & " + heads + " \\\\\n";
  bool base_row = false;
  for (const int year : years) {
    std::string estimate_line = std::to_string(year);
    // Starts empty, so its first separator leaves the year column blank under the estimate.
    std::string error_line;
    bool any_error = false;
    for (const GenderReport* g : {&a, &b}) {
      const YearReport* y = year_of(*g, year);
      if (y != nullptr && y->is_base_year) base_row = true;
      for (int q = kTotalChange; q <= kComposition; ++q) {
        // Both lines still get their separators, or the second gender's numbers would slide under
        // the first gender's headings.
        if (y == nullptr) {
          estimate_line += " & ";
          error_line += " & ";
          continue;
        }
        const Summary& s = y->quantities[q];
        std::string e = fixed_text(s.estimate, decimals);
        // No share is among these columns, so this prints nan just where the results table has the
        // year; a withheld estimate is then replaced by n/a on the next line.
        if (std::isnan(s.estimate) && estimate_is_reported(*y, q)) e = "nan";
        estimate_line += " & " + (y->point_withheld && std::isnan(s.estimate) ? "n/a" : math(e));
        const std::string se = fixed_text(s.se, decimals);
        error_line += " & " + (se.empty() ? "" : math("(" + se + ")"));
        any_error = any_error || !se.empty();
      }
    }
    if (year_of(a, year) != nullptr && year_of(a, year)->is_base_year) {
      // The cells are already appended, so the mark goes in right after the digits of the year:
      // "1980 & ..." becomes "1980 (base) & ...".
      estimate_line.insert(std::to_string(year).size(), " (base)");
    }
    // The starred line end forbids a page break there, which keeps the estimates and the standard
    // errors below them on one page. Without any error in the row, the second line is dropped.
    t.body += estimate_line + (any_error ? " \\\\*\n" : " \\\\\n");
    if (any_error) t.body += error_line + " \\\\\n\\addlinespace\n";
  }
  std::vector<std::string> notes = both_warning_notes(a, b);
  notes.insert(notes.end(),
               {chain_note(a, b) + "; each gender against its own base year's table.",
                units_line(*a.run) + ".",
                "Weighting (" + gender_label(*a.run) + "): " + weighting_line(*a.run) + ".",
                "Weighting (" + gender_label(*b.run) + "): " + weighting_line(*b.run) + "."});
  if (any_bootstrap) {
    notes.push_back(
        "Bootstrap standard errors in parentheses; the intervals are in each "
        "gender's own table of the components.");
  } else {
    notes.push_back("Point estimates without bootstrap.");
  }
  // One note serves both genders, so the reverse chain's wording is taken if either run uses that
  // order.
  notes.push_back(unreliable_note(reverse_if_either(a, b)));
  if (base_row) {
    notes.push_back(
        "The base year's own row compares the base year with itself: its changes "
        "are zero by definition.");
  }
  const Withheld withheld = withheld_of(a, b);
  if (withheld.point) {
    notes.push_back("n/a: no point estimate (the mean of the replications is not one).");
  }
  if (withheld.se) notes.push_back(minimums_note(*a.run));
  // Escapes all notes in one pass, so they must be added above as plain text; one escaped earlier
  // would be escaped twice.
  for (std::string& note : notes) note = latex_escape(note);
  t.notes = notes;
  return "% Written by earndecomp-report: both genders, " + latex_escape(base) +
         ".\n% For \\input; the document needs \\usepackage{booktabs,longtable}.\n" +
         latex_longtable(t);
}

// Follows the same order of steps as the LaTeX writer, but rounds each number by its own
// significant digits, so no pass over the values is needed beforehand.
std::string both_genders_markdown(GenderReport a, GenderReport b) {
  order(a, b);
  const std::vector<int> years = all_years(a, b);
  std::string md = "# Decomposition of the change from the base year, " + gender_label(*a.run) +
                   " and " + gender_label(*b.run) + "\n\n";
  md += "**" + gender_label(*a.run) + " and " + gender_label(*b.run) + ", " + base_text(a) + ", " +
        year_span_of(years) + "**\n\n";
  // The blank line after the warnings is written only if there are some; it ends their block so
  // that the table starts on its own.
  if (const std::string warnings = markdown_warning_lines(*a.run, gender_label(*a.run)) +
                                   markdown_warning_lines(*b.run, gender_label(*b.run));
      !warnings.empty()) {
    md += warnings + "\n";
  }
  md += "| Year |";
  for (const GenderReport* g : {&a, &b}) {
    const std::string who = gender_label(*g->run);
    for (const char* q :
         {"total change", "participation", "hours !", "wage structure", "composition"}) {
      md += " " + who + ": " + q + " |";
    }
  }
  md += "\n|:---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n";
  for (const int year : years) {
    md += "| " + std::to_string(year) + " |";
    for (const GenderReport* g : {&a, &b}) {
      const YearReport* y = year_of(*g, year);
      for (int q = kTotalChange; q <= kComposition; ++q) {
        if (y == nullptr) {
          // An empty cell for each component keeps the row at eleven columns, as the alignment
          // line demands.
          md += " |";
          continue;
        }
        const Summary& s = y->quantities[q];
        std::string cell = significant_text(s.estimate);
        if (std::isnan(s.estimate) && estimate_is_reported(*y, q)) cell = "nan";
        // Comes after the nan test so that a withheld estimate is worded as such even if the other
        // test also holds.
        if (y->point_withheld && std::isnan(s.estimate)) cell = "no point estimate";
        // Independent of the estimate: a cell can read "no point estimate" and still carry its
        // standard error in parentheses.
        if (!std::isnan(s.se)) cell += " (" + significant_text(s.se) + ")";
        // As the gender's own table of the levels says it (the intervals are not shown here).
        const std::string& why = y->se_notes[static_cast<std::size_t>(q)];
        if (!why.empty()) cell += " *" + why + "*";
        md += " " + cell + " |";
      }
    }
    md += "\n";
  }
  md +=
      "\n- " + markdown_text(units_line(*a.run)) + ". Bootstrap standard errors in parentheses.\n";
  md += "- " + unreliable_note(reverse_if_either(a, b)) + "\n";
  return md;
}
