/*
 * Subtracts one report year's gap decomposition from another's and prints the result in three
 * formats. gap_change looks up both years, copies their summaries into one row per entry of
 * kChanged and adds the change with its error and interval; the CSV, Markdown and LaTeX writers
 * only read those rows. NaN marks a missing standard error or interval all the way through, and
 * each writer leaves it out instead of printing it.
 */
#include "report/outputs/GapChange.h"

#include <cmath>

#include "data/InputError.h"
#include "report/formats/LatexTable.h"
#include "report/formats/TextEscaping.h"
#include "report/formats/ValueText.h"
#include "report/statistics/ComparisonWording.h"

namespace {

// The order here is the order of the rows in all three outputs. The entries also index
// YearReport::quantities, so each must be a valid index there.
constexpr int kChanged[] = {kTotalChange,   kParticipation, kHours,
                            kWageStructure, kComposition,   kHoursDistribution};

// 1.96: the 97.5% point of the standard normal, as the report's normal intervals use it.
constexpr double kNormalQuantile = 1.959963984540054;

// The result refers into `report`, which must outlive its use. If a year were listed twice, the
// first entry would decide.
const YearReport& year_of(const std::vector<YearReport>& report, int year) {
  for (const YearReport& y : report) {
    if (y.year != year) continue;
    // A listed year without a usable estimate stops the run here, with a message of its own, so it
    // is not mistaken for a year that is absent.
    if (!y.has_point || y.point_withheld) {
      throw InputError("--gap-change: " + std::to_string(year) + " has no point estimate");
    }
    return y;
  }
  throw InputError("--gap-change: " + std::to_string(year) + " is not a year of the report");
}

// "estimate (SE) [low, high]", as the report's Markdown cells of a summary read.
std::string summary_cell(const Summary& s) {
  std::string text = significant_text(s.estimate);
  // A negative count means that the estimate stands alone. gap_change_markdown passes -1 for a
  // change without a standard error.
  if (s.replications < 0) return text;
  if (!std::isnan(s.se)) text += " (" + significant_text(s.se) + ")";
  if (!std::isnan(s.ci_low) && !std::isnan(s.ci_high)) {
    text += " [" + significant_text(s.ci_low) + ", " + significant_text(s.ci_high) + "]";
  }
  return text;
}

std::string label(int q) { return q == kTotalChange ? "Gap" : std::string(quantity_label(q)); }

// The field stays empty for NaN, but its comma is still written, so the columns keep their places.
std::string csv_value(double v) { return std::isnan(v) ? "" : significant_text(v); }

std::string years(const GapChange& c) {
  return std::to_string(c.first_year) + " to " + std::to_string(c.second_year);
}

// Shared by the Markdown and LaTeX notes, where it follows other text. It describes the arithmetic
// of gap_change in words, so the two must be changed together.
const char* kMethod =
    "change = the second year's estimate minus the first's; SE = sqrt(SE1^2 + SE2^2), the two "
    "years' estimates being of separate samples whose bootstrap replications are drawn "
    "independently; 95% normal interval, change -/+ 1.96 SE.";

}  // namespace

// Both lookups come before any row is made, so a bad year raises before there is a partial result.
// The years may come in either order; swapping them flips the sign of each change.
GapChange gap_change(const std::vector<YearReport>& report, int first_year, int second_year) {
  const YearReport& first = year_of(report, first_year);
  const YearReport& second = year_of(report, second_year);
  GapChange c;
  c.first_year = first_year;
  c.second_year = second_year;
  for (const int q : kChanged) {
    GapChangeRow row;
    row.quantity = q;
    row.first = first.quantities[q];
    row.second = second.quantities[q];
    row.change = row.second.estimate - row.first.estimate;
    // Both years need replications and a finite error. With only one of them the root below would
    // leave out the other year's sampling error and give too narrow an interval.
    const bool errors = row.first.replications > 0 && row.second.replications > 0 &&
                        std::isfinite(row.first.se) && std::isfinite(row.second.se);
    const double nan = std::nan("");
    // For example, errors of 3 and 4 give 5, and a change of 10 then has the interval 10 -/+ 9.8,
    // from 0.2 to 19.8.
    row.se = errors ? std::sqrt(row.first.se * row.first.se + row.second.se * row.second.se) : nan;
    row.ci_low = errors ? row.change - kNormalQuantile * row.se : nan;
    row.ci_high = errors ? row.change + kNormalQuantile * row.se : nan;
    c.rows.push_back(row);
  }
  return c;
}

std::string gap_change_csv(const GapChange& c, const RunDescription& run) {
  std::string csv =
      "first_year,second_year,quantity,first,first_se,second,second_se,change,se,ci_low,ci_high,"
      "gender,other_gender,order\n";
  // These fields describe the run and repeat on every row; an unknown gender gives an empty field.
  const std::string gender = run.gender ? std::to_string(*run.gender) : "";
  const std::string other = run.gap_other_gender ? std::to_string(*run.gap_other_gender) : "";
  const std::string order = run.order == ChainOrder::kReverse ? "2" : "1";
  for (const GapChangeRow& r : c.rows) {
    // The fields follow the header one for one, so a new column has to be added in both places.
    // Nothing is quoted, so a quantity name must not contain a comma.
    csv += std::to_string(c.first_year) + "," + std::to_string(c.second_year) + "," +
           std::string(quantity_name(r.quantity)) + "," + csv_value(r.first.estimate) + "," +
           csv_value(r.first.se) + "," + csv_value(r.second.estimate) + "," +
           csv_value(r.second.se) + "," + csv_value(r.change) + "," + csv_value(r.se) + "," +
           csv_value(r.ci_low) + "," + csv_value(r.ci_high) + "," + gender + "," + other + "," +
           order + "\n";
  }
  return csv;
}

std::string gap_change_markdown(const GapChange& c, const RunDescription& run) {
  std::string md = "# Change of the gender gap in mean modelled earnings, " + years(c) + "\n\n";
  md += "**" + markdown_text(gender_label(run)) + " minus " +
        (run.gap_other_gender.value_or(1) == 1 ? "men" : "women") + "**\n\n";
  if (is_gap(run)) md += "- " + markdown_text(gap_line(run)) + "\n";
  md += "- " + markdown_text(units_line(run)) + "\n\n";
  md += "| Quantity | " + std::to_string(c.first_year) + " | " + std::to_string(c.second_year) +
        " | Change | 95% interval |\n|:---|---:|---:|---:|---:|\n";
  for (const GapChangeRow& r : c.rows) {
    // The 1 is no real count: it only gets summary_cell past its test so that the error is
    // printed. The bounds stay NaN because the interval has its own column.
    Summary change{r.change, r.se, std::nan(""), std::nan(""), std::isnan(r.se) ? -1 : 1};
    std::string interval;
    // Testing one bound is enough, since gap_change sets both or neither.
    if (!std::isnan(r.ci_low)) {
      interval = "[" + significant_text(r.ci_low) + ", " + significant_text(r.ci_high) + "]";
    }
    md += "| " + label(r.quantity) + (unreliable_quantity(r.quantity) ? " !" : "") + " | " +
          summary_cell(r.first) + " | " + summary_cell(r.second) + " | " + summary_cell(change) +
          " | " + interval + " |\n";
  }
  md += "\n## Notes\n\n- " + std::string(kMethod) +
        "\n- Each year's cells: estimate (bootstrap SE) [the report's interval].\n- " +
        unreliable_note(run) + "\n";
  return md;
}

std::string gap_change_latex(const GapChange& c, const RunDescription& run) {
  LatexTable t;
  t.columns = "lrrrr";
  t.column_count = 5;
  t.short_caption = "Change of the gender gap, " + years(c);
  t.caption = latex_escape(
      "Change of the gender gap in mean modelled earnings, " + years(c) + ": " + gender_label(run) +
      (run.gap_other_gender ? *run.gap_other_gender == 1 ? " minus men" : " minus women" : ""));
  t.label = "tab:" + label_stem("gap-change", run);
  t.head = "Quantity & " + std::to_string(c.first_year) + " & " + std::to_string(c.second_year) +
           " & Change & 95\\% interval \\\\\n";
  // Numbers go in maths mode so that a negative one gets a true minus sign, not a hyphen. The
  // format is fixed_text, so digits can differ from the CSV and Markdown, which use
  // significant_text.
  const auto cell = [](double v, double se) {
    if (std::isnan(v)) return std::string();
    std::string text = "$" + fixed_text(v, 1) + "$";
    if (!std::isnan(se)) text += " $(" + fixed_text(se, 1) + ")$";
    return text;
  };
  for (const GapChangeRow& r : c.rows) {
    std::string interval;
    if (!std::isnan(r.ci_low)) {
      interval = "$[" + fixed_text(r.ci_low, 1) + ", " + fixed_text(r.ci_high, 1) + "]$";
    }
    // The mark is added after escaping, because latex_escape would turn its dollar signs and
    // braces into literal text.
    t.body += latex_escape(label(r.quantity)) + (unreliable_quantity(r.quantity) ? "$^{!}$" : "") +
              " & " + cell(r.first.estimate, r.first.se) + " & " +
              cell(r.second.estimate, r.second.se) + " & " + cell(r.change, r.se) + " & " +
              interval + " \\\\\n";
  }
  if (is_gap(run)) t.notes.push_back(latex_escape(gap_line(run)));
  // kMethod contains a percent sign, which would start a LaTeX comment, and carets, which are
  // errors outside maths mode, so it is escaped as a whole.
  t.notes.push_back(
      latex_escape(std::string("Bootstrap standard errors in parentheses; ") + kMethod));
  t.notes.push_back(latex_escape(units_line(run) + "."));
  t.notes.push_back(latex_escape(unreliable_note(run)));
  return latex_table_block(t);
}
