// The table of both genders side by side: each gender's components with their standard errors in
// its own columns (men first), labelled by the genders and the base year, and marked with either
// run's warnings as every output is.
#include "report/products/BothGendersTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "report/outputs/Renderings.h"
#include "report/statistics/ReportCautions.h"

namespace {

using report_test::has;
using report_test::run_of;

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
  for (const char* part :
       {"\\label{tab:decomposition-components-men-women-1980}",
        "men and women: base year 1980, 1980--1991}",
        " & \\multicolumn{5}{c}{Men} & \\multicolumn{5}{c}{Women} \\\\",
        "1980 (base) & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & $0.0$ & "
        "$0.0$ \\\\\n",
        "1990 & $16.0$ & $3.0$ & $6.0$ & $5.0$ & $2.0$ & $20.0$ & $10.0$ & $5.0$ & $4.0$ & "
        "$1.0$ \\\\*\n & $(10.0)$ & $(2.0)$ & $(3.0)$ & $(4.0)$ & $(1.0)$ & $(20.0)$ & $(4.0)$ "
        "& $(6.0)$ & $(8.0)$ & $(2.0)$ \\\\\n",
        "1991 &  &  &  &  &  & $30.0$ & $12.0$ & $8.0$ & $6.0$ & $4.0$ \\\\\n"}) {
    EXPECT_TRUE(has(tex, part)) << part << "\n" << tex;
  }
  const std::string md = both_genders_markdown(a, b);
  for (const char* part :
       {"**Men and Women, base year 1980, 1980\u20131991**\n",
        "| Year | Men: total change | Men: participation |", "| Women: composition |\n",
        "| 1990 | 16 (10) | 3 (2) | 6 (3) | 5 (4) | 2 (1) | 20 (20) | 10 (4) | 5 (6) | 4 (8) | "
        "1 (2) |\n",
        "| 1991 | | | | | | 30 | 12 | 8 | 6 | 4 |\n"}) {
    EXPECT_TRUE(has(md, part)) << part << "\n" << md;
  }
  // Finished runs: no warning anywhere.
  EXPECT_FALSE(has(tex + md, "Warning")) << tex << md;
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
    const std::string men_note =
        c.men_unfinished ? "Warning (Men): men.json: the run is not finished. " : "";
    for (const std::string& part :
         {"\\emph{Notes:} " + men_note +
              "Warning (Women): women.json: the run is not finished. Warning (Women): no point "
              "estimate for 1992",
          std::string("1992 &  &  &  &  &  & n/a & n/a & n/a & n/a & n/a \\\\\n"),
          std::string("n/a: no point estimate"), minimums_note(women_run)}) {
      EXPECT_TRUE(has(tex, part)) << part << "\n" << tex;
    }
    // The header: the genders, base year and years, then each run's warnings, men's first.
    const std::string md = both_genders_markdown(a, b);
    const std::string men_line =
        c.men_unfinished ? "- **Warning (Men):** men.json: the run is not finished\n" : "";
    EXPECT_TRUE(has(md, "**Men and Women, base year 1980, 1980\u20131992**\n\n" + men_line +
                            "- **Warning (Women):** women.json: the run is not finished\n"
                            "- **Warning (Women):** no point estimate for 1992"))
        << md;
    EXPECT_TRUE(has(md,
                    "| 1992 | | | | | | no point estimate *no standard error from 1 replication "
                    "(2 needed)* |"))
        << md;
  }
}

// A year that a gender's run record flags carries the dagger on that gender's total change, in
// LaTeX and Markdown, with a note; the other gender's cells and the unflagged years carry none.
TEST(BothGendersTable, AFlaggedYearIsMarkedInItsGendersColumns) {
  const std::vector<YearReport> men = men_report();
  std::vector<YearReport> women = women_report();
  women[1].flagged = true;  // 1990
  const RunDescription m = run_of(1);
  const RunDescription w = run_of(2);
  const std::string tex = both_genders_latex({&men, &m}, {&women, &w});
  EXPECT_TRUE(has(tex, "& $20.0^{\\dagger}$ &")) << tex;
  EXPECT_TRUE(has(tex, "1990 & $16.0$ &")) << tex;
  EXPECT_TRUE(has(tex, "$^{\\dagger}$ The gender's run record flags a fit of the year"));
  const std::string md = both_genders_markdown({&men, &m}, {&women, &w});
  EXPECT_TRUE(has(md, "| 20 \u2020 (20) |")) << md;
  EXPECT_TRUE(has(md, "- \u2020 The gender's run record flags"));
  const std::vector<YearReport> unflagged = women_report();
  const std::string plain = both_genders_latex({&men, &m}, {&unflagged, &w});
  EXPECT_FALSE(has(plain, "dagger"));
}

// Under the table of both genders, each gender's r1 - r3 and the women's change less the men's
// for the total and each component, with the standard error of a difference of independent
// estimates.
TEST(BothGendersTable, TheDifferencesBetweenTheGendersHaveTheirStandardErrors) {
  const std::vector<YearReport> men = men_report();
  const std::vector<YearReport> women = women_report();
  const RunDescription m = run_of(1);
  const RunDescription w = run_of(2);
  const std::string tex = both_genders_latex({&women, &w}, {&men, &m});
  EXPECT_TRUE(has(tex, "\\label{tab:decomposition-differences-men-women-1980}"));
  // 1990: r1 - r3 is 9 for men, 15 for women; women less men: total 20 - 16, participation
  // 10 - 3, hours 5 - 6, wage structure 4 - 5, composition 1 - 2; the total's standard error
  // sqrt(10^2 + 20^2).
  EXPECT_TRUE(has(tex, "1990 & $9.0$ & $15.0$ & $4.0$ & $7.0$ & $-1.0$ & $-1.0$ & $-1.0$ \\\\*"))
      << tex;
  EXPECT_TRUE(has(tex, " & $(22.4)$ & "));
  // 1991 is the women's only: their r1 - r3, no difference.
  EXPECT_TRUE(has(tex, "1991 &  & $20.0$ &  &  &  &  &  \\\\"));
}

}  // namespace

// Each run's settings are named, and a difference in one that changes the numbers is said, in
// the Markdown and the LaTeX alike. Bootstrap weights are not compared (they do not enter the
// estimates; the design is in the standard errors), nor a run without a record.
TEST(BothGendersTable, TheRunsSettingsAreNamedAndTheirDifferencesSaid) {
  const std::vector<YearReport> men = men_report();
  const std::vector<YearReport> women = women_report();
  const auto recorded = [](int gender) {
    RunDescription run = run_of(gender);
    run.records = {"run.json"};
    run.survey_weights = "none";
    run.bootstrap_weights = "exponential";
    run.wage_regression = "weighted least squares";
    return run;
  };
  struct Case {
    const char* what;
    void (*change)(RunDescription&);
    const char* difference;  // "" when none is said
  };
  const Case cases[] = {
      {"the same settings", [](RunDescription&) {}, ""},
      {"other bootstrap weights only", [](RunDescription& r) { r.bootstrap_weights = "none"; }, ""},
      {"no record", [](RunDescription& r) { r = run_of(2); }, ""},
      {"integrated PIT values", [](RunDescription& r) { r.pit_mode = "integrated"; },
       "differ in the PIT values, a setting that changes the numbers"},
      {"survey weights", [](RunDescription& r) { r.survey_weights = "column 20"; },
       "differ in the weighting, a setting"},
      {"centring and order",
       [](RunDescription& r) {
         r.base_centring = true;
         r.order = ChainOrder::kReverse;
       },
       "differ in the centring and the order of the chain, settings that change the numbers"},
      {"replicate weights",
       [](RunDescription& r) { r.variance_method = "replicate weights (BRR)"; },
       "differ in the standard errors, a setting"},
  };
  const RunDescription men_run = recorded(1);
  for (const Case& c : cases) {
    RunDescription women_run = recorded(2);
    c.change(women_run);
    const GenderReport a{&men, &men_run};
    const GenderReport b{&women, &women_run};
    const std::string md = both_genders_markdown(a, b);
    const std::string tex = both_genders_latex(a, b);
    EXPECT_TRUE(has(md,
                    "- Men's run: weighting: survey weights: none; bootstrap weights: "
                    "exponential; wage regression: weighted least squares; PIT values: drawn; "
                    "order of the chain: forward; standard errors: bootstrap\n"))
        << c.what << "\n"
        << md;
    EXPECT_TRUE(has(tex, "Men's run: weighting: survey weights: none;")) << c.what;
    if (*c.difference == '\0') {
      EXPECT_FALSE(has(md, "The two runs differ")) << c.what << "\n" << md;
      EXPECT_FALSE(has(tex, "The two runs differ")) << c.what;
    } else {
      EXPECT_TRUE(has(md, c.difference)) << c.what << "\n" << md;
      EXPECT_TRUE(has(tex, c.difference)) << c.what << "\n" << tex;
    }
  }
  // The centring is named only where it is the base year's.
  RunDescription centred = recorded(2);
  centred.base_centring = true;
  const GenderReport a{&men, &men_run};
  const GenderReport b{&women, &centred};
  const std::string md = both_genders_markdown(a, b);
  EXPECT_TRUE(has(md, "PIT values: drawn; centring: at the base year (-basecentring 1); order"));
  EXPECT_EQ(md.find("centring"), md.find("centring: at the base year")) << md;
}
