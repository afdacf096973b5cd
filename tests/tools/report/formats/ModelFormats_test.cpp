// How each format prints each kind of cell and mark of the model, on one table that holds them all
// (ModelFixture.h): the products decide what a cell holds, these tests pin how it reads.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ModelFixture.h"
#include "report/formats/CsvFormat.h"
#include "report/formats/LatexFormat.h"
#include "report/formats/MarkdownFormat.h"

namespace {

using report_test::every_kind_of_cell;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(CsvFormat, EachCellIsOneFieldAndTextsAreQuotedOnlyWhenTheyMustBe) {
  const std::string csv = csv_table(every_kind_of_cell());
  EXPECT_EQ(csv,
            "Year,A,Hours,Share\n"
            "1990,1.5,2,12.5\n"
            "1980,0,nan,\n"
            "1991,,0.1,25\n"
            "1992,1,1,1\n");
  EXPECT_EQ(csv_field(text_cell("run not finished; 5 of 8 done")), "run not finished; 5 of 8 done");
  EXPECT_EQ(csv_field(text_cell("a, \"b\"")), "\"a, \"\"b\"\"\"");
  EXPECT_EQ(csv_field(number_cell(-INFINITY)), "-inf");
  EXPECT_EQ(csv_field(number_cell(0.1 + 0.2)), "0.30000000000000004");
}

TEST(MarkdownFormat, EstimatesReasonsAndMarks) {
  const std::string md = markdown_table(every_kind_of_cell());
  const std::string lines[] = {
      "| Year | A | Hours ! | Share | Flag |\n|:---|---:|---:|---:|:---:|\n",
      "| 1990 | 1.5 (0.25) [1, 2] | 2 (0.5) *no interval from 4 replications (20 needed)* | "
      "12.5% (2.5%) [7.6%, 17.4%] | flagged |\n",
      "| 1980 (base) | 0 | nan |  | |\n",
      "| 1991 | no point estimate (0.3) [1, 2] | 0.1 (0.4) * | 25 | |\n",
      "| 1992 | not shown: total change's interval includes zero | not shown: total change's "
      "interval includes zero | not shown: total change's interval includes zero | |\n"};
  for (const std::string& line : lines) EXPECT_TRUE(has(md, line)) << line << "\nin\n" << md;
  // A table that shows no intervals gives the standard error alone; one without flags known has
  // no Flag column.
  Table levels = every_kind_of_cell();
  levels.intervals = false;
  levels.flags_known = false;
  const std::string plain = markdown_table(levels);
  EXPECT_TRUE(has(plain, "| 1990 | 1.5 (0.25) | 2 (0.5) *no interval")) << plain;
  EXPECT_FALSE(has(plain, "Flag"));
}

TEST(MarkdownFormat, TextsAreEscapedByTheirKind) {
  const Text text{text_span("a_b *c* | "), verbatim_span("(*) "), code_span("--interval x"),
                  verbatim_span(" "), strong_span("Warning:")};
  EXPECT_EQ(markdown_of(text), "a\\_b \\*c\\* \\| (*) `--interval x` **Warning:**");
  Table names = every_kind_of_cell();
  names.rows[0].label = "non_white";
  EXPECT_TRUE(has(markdown_table(names), "| non\\_white |"));
  names.labels_as_names = true;
  EXPECT_TRUE(has(markdown_table(names), "| non_white |"));
}

TEST(LatexFormat, ThreeLinesPerYearWithTheMarksAndTheirNotes) {
  const std::string tex = latex_table(every_kind_of_cell());
  const std::string parts[] = {
      "\\caption[Cells \\& marks]{Cells \\& marks: Women}\\label{tab:cells-women-1980}",
      "Year & A & Hours$^{!}$ & \\begin{tabular}[b]{@{}c@{}}Share\\\\(\\%)\\end{tabular} \\\\\n",
      "1990$^{\\dagger}$ & $1.50$ & $2.00$ & $12.50$ \\\\*\n"
      " & $(0.25)$ & $(0.50)$ & $(2.50)$ \\\\*\n"
      " & {\\footnotesize $[1.00, 2.00]$} & {\\footnotesize n.i.} & "
      "{\\footnotesize $[7.60, 17.40]$} \\\\\n\\addlinespace\n",
      "1980 (base) & $0.00$ & $nan$ &  \\\\\n",
      "1991 & n/a & $0.10$ & 25 \\\\*\n & $(0.30)$ & $(0.40)^{*}$ &  \\\\*\n",
      "1992 & \\multicolumn{3}{c}{\\footnotesize Shares not shown: total change's interval "
      "includes zero} \\\\",
      "Units: a \\& b. $^{\\dagger}$ The run record flags a fit of the year. n.i.: no interval "
      "(1990: too few). n/a: no point estimate."};
  for (const std::string& part : parts) EXPECT_TRUE(has(tex, part)) << part << "\nin\n" << tex;
  // Without intervals in the table, a year has two lines.
  Table levels = every_kind_of_cell();
  levels.intervals = false;
  EXPECT_TRUE(has(latex_table(levels),
                  "1990$^{\\dagger}$ & $1.50$ & $2.00$ & $12.50$ \\\\*\n"
                  " & $(0.25)$ & $(0.50)$ & $(2.50)$ \\\\\n\\addlinespace\n"));
}

// A table of up to twenty LaTeX rows is a float that LaTeX sets whole on one page, its notes
// under the bottom rule; a longer one is a longtable that breaks across pages, its notes closing
// the body after a last row that allows no break before them.
TEST(LatexFormat, ShortTablesFloatAndLongOnesBreakAcrossPages) {
  Table table = every_kind_of_cell();
  const std::string short_tex = latex_table(table);
  EXPECT_TRUE(has(short_tex, "\\begin{table}[tbp]\n\\caption[")) << short_tex;
  EXPECT_TRUE(has(short_tex, "\\bottomrule\n\\end{tabular*}\\par}\n\\vspace{0.8ex}"));
  EXPECT_FALSE(has(short_tex, "longtable"));
  // Seven years of three lines each: 21 rows.
  const Row year = table.rows.front();
  table.rows.assign(7, year);
  const std::string long_tex = latex_table(table);
  EXPECT_TRUE(has(long_tex, "\\begin{longtable}")) << long_tex;
  EXPECT_TRUE(has(long_tex, "\\endlastfoot\n"));
  EXPECT_TRUE(has(long_tex, "17.40]$} \\\\*\n\\noalign")) << long_tex;
  EXPECT_FALSE(has(long_tex, "\\begin{table}"));
  table.rows.pop_back();
  EXPECT_TRUE(has(latex_table(table), "\\begin{table}[tbp]"));
}

// The mark of an estimate outside its own interval, on the estimate and on its note: a double
// dagger in LaTeX's math, ‡ in Markdown; no mark where the table shows no intervals.
TEST(ModelFormats, EachFormatSpellsTheMarkOfAnEstimateOutsideItsInterval) {
  Table table = every_kind_of_cell();
  table.rows.front().cells.front().outside_interval = true;
  table.notes.push_back(Note{NoteMark::kOutsideInterval, "outside."});
  const std::string tex = latex_table(table);
  EXPECT_TRUE(has(tex, "1990$^{\\dagger}$ & $1.50^{\\ddagger}$ & ")) << tex;
  EXPECT_TRUE(has(tex, "$^{\\ddagger}$ outside."));
  EXPECT_TRUE(has(markdown_table(table), "| 1.5\u2021 (0.25) [1, 2] |")) << markdown_table(table);
  Document document;
  document.notes.push_back(Item{{text_span("outside.")}, 0, NoteMark::kOutsideInterval});
  EXPECT_TRUE(has(markdown_document(document), "- \u2021 outside.\n"));
  table.intervals = false;
  EXPECT_FALSE(has(latex_table(table), "1.50^{\\ddagger}"));
}

TEST(LatexFormat, TextsAreEscapedByTheirKind) {
  const Text text{text_span("95% of a_b, 1990\u20131992"), verbatim_span(", 95% intervals")};
  EXPECT_EQ(latex_text(text), "95\\% of a\\_b, 1990--1992, 95% intervals");
}

}  // namespace

namespace {

// A table of coefficients as the wage equation has it: names as the record spells them, heads
// over the two sides, a standard error in a column of its own, four significant digits, and a
// side without an entry.
Table coefficients() {
  Table table;
  table.first_head = "Regressor";
  table.labels_as_names = true;
  table.groups = {ColumnGroup{"1990", 0, 2}, ColumnGroup{"1980 (base year)", 2, 2}};
  for (const char* head : {"Coefficient", "(SE)", "Coefficient", "(SE)"}) {
    Column column{head};
    column.significant = 4;
    table.columns.push_back(column);
  }
  Row row;
  row.label = "p*educ^2";
  Cell estimate = number_cell(-1.23456);
  Cell error = number_cell(2.1e-5);
  error.kind = CellKind::kError;
  row.cells = {estimate, error, Cell{CellKind::kAbsent}, Cell{CellKind::kAbsent}};
  table.rows.push_back(row);
  return table;
}

TEST(LatexFormat, GroupsNamesSignificantDigitsAndAbsentEntries) {
  const std::string tex = latex_table(coefficients());
  const std::string parts[] = {
      " & \\multicolumn{2}{c}{1990} & \\multicolumn{2}{c}{1980 (base year)} \\\\\n"
      "\\cmidrule(lr){2-3}\\cmidrule(lr){4-5}\nRegressor & Coefficient & (SE) & Coefficient & "
      "(SE) \\\\\n",
      "p $\\times$ educ$^{2}$ & $-1.235$ & ($2.1\\times10^{-5}$) & & \\\\\n"};
  for (const std::string& part : parts) EXPECT_TRUE(has(tex, part)) << part << "\nin\n" << tex;
}

TEST(MarkdownFormat, AbsentEntriesSectionsAndTheirNotes) {
  Document document;
  document.title = "Wage equation";
  Section first{"", {}, coefficients()};
  first.notes = {Item{{verbatim_span("under the first table")}}};
  Section second{"Second", {}, coefficients()};
  second.table.labels_right = true;
  document.sections = {first, second};
  document.notes_title = "Notes";
  document.notes = {Item{{text_span("a_b")}}, Item{{verbatim_span("1990: flagged")}, 1}};
  const std::string md = markdown_document(document);
  EXPECT_EQ(md,
            "# Wage equation\n\n"
            "| Regressor | Coefficient | (SE) | Coefficient | (SE) |\n"
            "|:---|---:|---:|---:|---:|\n"
            "| p*educ^2 | -1.23456 | (2.1e-05) | | |\n"
            "\n- under the first table\n"
            "\n## Second\n\n"
            "| Regressor | Coefficient | (SE) | Coefficient | (SE) |\n"
            "|---:|---:|---:|---:|---:|\n"
            "| p*educ^2 | -1.23456 | (2.1e-05) | | |\n"
            "\n## Notes\n\n- a\\_b\n  - 1990: flagged\n");
}

TEST(CsvFormat, ErrorsAndAbsentEntriesAreFieldsToo) {
  EXPECT_EQ(csv_table(coefficients()),
            "Regressor,Coefficient,(SE),Coefficient,(SE)\np*educ^2,-1.23456,2.1e-05,,\n");
}

}  // namespace
