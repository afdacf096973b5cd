// The table of both genders side by side: each gender's components with their standard errors in
// its own columns (men first), labelled by the genders and the base year, and marked with either
// run's warnings as every output is.
#include "BothGendersTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReportCautions.h"

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Three replications -1, 0, +1 times `spread` around the levels: each component's standard error
// is the difference of its two levels' spreads, exactly.
BootstrapYear spread_draws(int year, const Levels& point, const Levels& spread) {
  BootstrapYear draws{year, "b", {}};
  for (const double k : {-1.0, 0.0, 1.0}) {
    Levels levels = point;
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] += k * spread[i];
    draws.replications.push_back(levels);
  }
  return draws;
}

const ReportOptions kOptions{1980, IntervalKind::kNormal, {}};

// Men, base year 1980: 1990's total change 16 (se 10), participation 3 (2), hours 6 (3), wage
// structure 5 (4), composition 2 (1).
std::vector<YearReport> men_report() {
  const Levels y1990{110, 107, 101, 96, 94};
  return build_report({{1980, {94, 94, 94, 94, 94}}, {1990, y1990}},
                      {spread_draws(1990, y1990, {10, 8, 5, 1, 0})}, kOptions);
}

// Women: 1990's total change 20 (se 20), participation 10 (4), hours 5 (6), wage structure 4 (8),
// composition 1 (2); 1991 without bootstrap (30, 12, 8, 6, 4), a year the men's run lacks.
std::vector<YearReport> women_report() {
  const Levels y1990{120, 110, 105, 101, 100};
  return build_report(
      {{1980, {100, 100, 100, 100, 100}}, {1990, y1990}, {1991, {130, 118, 110, 104, 100}}},
      {spread_draws(1990, y1990, {20, 16, 10, 2, 0})}, kOptions);
}

RunDescription run_of(int gender) {
  RunDescription run;
  run.gender = gender;
  run.base_year = 1980;
  run.interval = IntervalKind::kNormal;
  return run;
}

TEST(BothGendersTable, EachGendersComponentsWithTheirStandardErrorsLabelledByGenderAndBaseYear) {
  const std::vector<YearReport> men = men_report();
  const std::vector<YearReport> women = women_report();
  const RunDescription men_run = run_of(1);
  const RunDescription women_run = run_of(2);
  // Given women first, the table still puts men first.
  const GenderReport a{&women, &women_run};
  const GenderReport b{&men, &men_run};
  EXPECT_EQ(both_genders_slug(a, b), "men_women");

  // The median standard error, 4, takes one decimal.
  const std::string tex = both_genders_latex(a, b);
  EXPECT_TRUE(has(tex, "\\label{tab:decomposition-components-men-women-1980}")) << tex;
  EXPECT_TRUE(has(tex, "men and women: base year 1980, 1980--1991}")) << tex;
  EXPECT_TRUE(has(tex, " & \\multicolumn{5}{c}{Men} & \\multicolumn{5}{c}{Women} \\\\")) << tex;
  EXPECT_TRUE(has(tex,
                  "1980 (base) & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & "
                  "$0.0$ & $0.0$ & $0.0$ \\\\\n"))
      << tex;
  EXPECT_TRUE(has(tex,
                  "1990 & $16.0$ & $3.0$ & $6.0$ & $5.0$ & $2.0$ & $20.0$ & $10.0$ & $5.0$ & "
                  "$4.0$ & $1.0$ \\\\*\n & $(10.0)$ & $(2.0)$ & $(3.0)$ & $(4.0)$ & $(1.0)$ & "
                  "$(20.0)$ & $(4.0)$ & $(6.0)$ & $(8.0)$ & $(2.0)$ \\\\\n"))
      << tex;
  EXPECT_TRUE(has(tex, "1991 &  &  &  &  &  & $30.0$ & $12.0$ & $8.0$ & $6.0$ & $4.0$ \\\\*\n"))
      << tex;
  EXPECT_FALSE(has(tex, "Warning")) << tex;

  const std::string md = both_genders_markdown(a, b);
  EXPECT_TRUE(has(md, "**Men and Women, base year 1980, 1980\u20131991**\n")) << md;
  EXPECT_TRUE(has(md, "| Year | Men: total change | Men: participation |")) << md;
  EXPECT_TRUE(has(md, "| Women: composition |\n")) << md;
  EXPECT_TRUE(has(md,
                  "| 1990 | 16 (10) | 3 (2) | 6 (3) | 5 (4) | 2 (1) | 20 (20) | 10 (4) | 5 (6) | "
                  "4 (8) | 1 (2) |\n"))
      << md;
  EXPECT_TRUE(has(md, "| 1991 | | | | | | 30 | 12 | 8 | 6 | 4 |\n")) << md;
  EXPECT_FALSE(has(md, "Warning")) << md;
}

// Either run unfinished (--unfinished): its warnings head the Markdown and open the LaTeX notes,
// named by the gender; a year without a point estimate reads n/a, and a standard error of too few
// replications says why, as in the gender's own tables.
TEST(BothGendersTable, AnUnfinishedRunMarksTheTable) {
  std::vector<YearReport> men = men_report();
  std::vector<YearReport> women = women_report();
  // The women's run stopped after one replication of 1992, before its point estimate.
  women.push_back(build_report({}, {{1992, "b", {{125, 115, 108, 102, 100}}}}, kOptions)[0]);
  const std::string missing = withhold_missing_points(women, "", IntervalKind::kNormal);
  apply_replication_minimums(women, false);
  RunDescription men_run = run_of(1);
  RunDescription women_run = run_of(2);
  women_run.warnings = {"women.json: the run is not finished", missing};
  women_run.unfinished = "run not finished: status running";

  struct Case {
    const char* name;
    bool men_unfinished;
  };
  for (const Case c : {Case{"women's run unfinished", false}, Case{"both unfinished", true}}) {
    SCOPED_TRACE(c.name);
    men_run.warnings.clear();
    if (c.men_unfinished) men_run.warnings = {"men.json: the run is not finished"};
    const GenderReport a{&men, &men_run};
    const GenderReport b{&women, &women_run};

    const std::string tex = both_genders_latex(a, b);
    const std::string women_first_note =
        "\\emph{Notes:} Warning (Women): women.json: the run is not finished. Warning (Women): "
        "no point estimate for 1992";
    EXPECT_TRUE(has(tex, c.men_unfinished
                             ? "\\emph{Notes:} Warning (Men): men.json: the run is not finished. "
                               "Warning (Women): women.json"
                             : women_first_note))
        << tex;
    EXPECT_TRUE(has(tex, "1992 &  &  &  &  &  & n/a & n/a & n/a & n/a & n/a \\\\*\n")) << tex;
    EXPECT_TRUE(has(tex, "n/a: no point estimate")) << tex;
    EXPECT_TRUE(has(tex, minimums_note(women_run))) << tex;

    const std::string md = both_genders_markdown(a, b);
    EXPECT_EQ(has(md, "- **Warning (Men):** men.json: the run is not finished\n"), c.men_unfinished)
        << md;
    EXPECT_TRUE(
        has(md, "**Men and Women, base year 1980, 1980\u20131992**\n\n" +
                    std::string(c.men_unfinished ? "- **Warning (Men):** men.json: the run is "
                                                   "not finished\n"
                                                 : "") +
                    "- **Warning (Women):** women.json: the run is not finished\n"
                    "- **Warning (Women):** no point estimate for 1992"))
        << md;
    EXPECT_TRUE(has(md,
                    "| 1992 | | | | | | no point estimate *no standard error from 1 replication "
                    "(2 needed)* |"))
        << md;
  }
}

}  // namespace
