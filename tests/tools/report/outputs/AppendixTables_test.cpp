// The tables of the samples and the fit and of the wage equation, on a record and files with
// values whose results are known by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "data/InputError.h"
#include "report/formats/LatexTable.h"
#include "report/inputs/CoefficientInputs.h"
#include "report/inputs/ReportInputs.h"
#include "report/inputs/RunRecord.h"
#include "report/outputs/Renderings.h"
#include "report/products/CoefficientTable.h"
#include "report/products/SampleFitTable.h"
#include "report/statistics/YearReport.h"
#include "support/TemporaryFolder.h"

namespace {

// Women, base year 2000, one survey year 2001 with both sides' samples, two threshold logits and
// a wage equation of two regressors; its coefficient file is beside the record.
constexpr const char* kRecord = R"json({
  "format": "earndecomp-run-record", "format_version": 3,
  "settings": { "gender": 2, "start_year": 2001, "end_year": 2001, "base_year": 2000 },
  "weighting": { "survey_weights": "column 20" },
  "outputs": { "coefficients": { "2001": "coefficients2001.txt" } },
  "years": [ { "year": 2001, "flagged": false, "flags": [],
    "point_estimate": {
      "fits": { "year": [ { "threshold": 1, "iterations": 7, "outcome": "strong", "rows_below": 40 },
                          { "threshold": 2, "iterations": 50, "outcome": "limit", "rows_below": 55 } ],
                "base": [ { "threshold": 1, "iterations": 9, "outcome": "weak", "rows_below": 38 } ] },
      "sample": {
        "year": { "rows": 100, "selected_rows": 60, "weighted_rows": 250.5,
                  "weighted_selected_rows": 150.25, "selected_rows_without_wage": 2,
                  "mean_earnings": 261.3, "participation_rate": 0.6, "mean_hours": 17.5 },
        "base": { "rows": 90, "selected_rows": 45, "weighted_rows": 200,
                  "weighted_selected_rows": 100, "selected_rows_without_wage": 0,
                  "mean_earnings": 240, "participation_rate": 0.5, "mean_hours": null } },
      "wage_equation": { "regressors": ["constant", "p"], "year": [10, 0.5], "base": [8, null] }
    } } ]
})json";

class AppendixTables : public testing::Test {
 protected:
  AppendixTables() {
    // Replications of [year, b_year..., b_base...]: the year side's constant draws 1, 2, 3 (se
    // 1), its p 0, 0, 6 (se sqrt(12)); the base side's constant 4, 4, 4 (se 0), its p has a nan.
    std::ofstream(dir / "coefficients2001.txt")
        << "3\t5\n2001\t1\t0\t4\t1\t\n2001\t2\t0\t4\tnan\t\n2001\t3\t6\t4\t3\t\n";
    records.push_back(report_record(kRecord, (dir / "run_2.json").string()));
    ReportOptions options;
    options.base_year = 2000;
    report = build_report({{2001, {250.5, 240, 230, 220, 210}}}, {}, options);
    run.gender = 2;
    run.base_year = 2000;
    run.survey_weights = "column 20";
  }
  TemporaryFolder folder{"appendix-tables"};
  const std::filesystem::path dir = folder.path();
  std::vector<RunRecord> records;
  std::vector<YearReport> report;
  RunDescription run;
};

TEST_F(AppendixTables, SampleAndFitRowsCarryTheRecordsCountsBesideR1AndR5) {
  const std::vector<SampleFitRow> rows = sample_fit_rows(report, records);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(sample_fit_csv(rows, run),
            "year,side,rows,working_rows,weighted_rows,weighted_working_rows,"
            "working_rows_without_wage,observed_mean_earnings,fitted_mean_earnings,"
            "fitted_quantity,participation_rate,mean_hours,gender,base_year\n"
            "2001,year,100,60,250.5,150.25,2,261.3,250.5,r1,0.6,17.5,2,2000\n"
            "2001,base,90,45,200,100,0,240,210,r5,0.5,,2,2000\n");
  const std::string md = sample_fit_markdown(rows, run, report);
  EXPECT_NE(md.find("| 2000 | base year | 90 | 45 | 200 | 100 | 240.0 | 210.0 (r5) | 50.0% |  |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("| 2001 | survey year | 100 | 60 | 250 | 150 | 261.3 | 250.5 (r1) | 60.0% "
                    "| 17.50 |"),
            std::string::npos)
      << md;
  EXPECT_NE(md.find("report no wage are left out"), std::string::npos);
  const std::string tex = sample_fit_latex(rows, run, report);
  EXPECT_NE(tex.find("\\label{tab:sample-fit-women-2000}"), std::string::npos);
  EXPECT_NE(tex.find("2001 & 100 & 60 & 250 & 150 & 261.3 & 250.5 & 60.0 & 17.50 \\\\"),
            std::string::npos)
      << tex;
  // The notes close the body, after a last row that allows no page break before them.
  // A table of two rows is a float on one page, its notes under the bottom rule.
  EXPECT_NE(tex.find("\\begin{table}[tbp]"), std::string::npos) << tex;
  EXPECT_NE(tex.find("17.50 \\\\\n\\bottomrule"), std::string::npos) << tex;
  EXPECT_GT(tex.find("\\emph{Notes:}"), tex.find("\\end{tabular*}"));
}

TEST_F(AppendixTables, WithoutSamplesInTheRecordThereIsNoTable) {
  std::vector<RunRecord> old = {report_record(
      R"({"format": "earndecomp-run-record", "years": [{"year": 2001}]})", "run_2.json")};
  EXPECT_TRUE(sample_fit_rows(report, old).empty());
  EXPECT_TRUE(year_equations(report, old, {}).empty());
}

TEST_F(AppendixTables, CoefficientsGetTheStandardDeviationOfTheReplications) {
  const auto files = find_coefficient_files(records, {{2001, (dir / "boot2001.txt").string()}}, 2);
  ASSERT_EQ(files.size(), 1u);
  const std::vector<YearEquation> equations = year_equations(report, records, files);
  ASSERT_EQ(equations.size(), 1u);
  const std::string csv = equations_csv(equations, run);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "year,side,position,regressor,estimate,se,replications,gender,base_year");
  EXPECT_NE(csv.find("\n2001,year,0,constant,10,1,3,2,2000\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n2001,base,0,constant,8,0,3,2,2000\n"), std::string::npos) << csv;
  // The nan replication is left out: draws 1 and 3, se sqrt(2).
  EXPECT_NE(csv.find("\n2001,base,1,p,,1.4142135623730951,2,2,2000\n"), std::string::npos) << csv;
  EXPECT_NEAR(equations[0].coefficients[1].year.se, std::sqrt(12.0), 1e-15);

  const std::string md = equation_markdown(equations[0], run);
  EXPECT_NE(md.find("| constant | 10 (1) | 8 (0) |"), std::string::npos) << md;
  EXPECT_NE(md.find("| 2 | 55 | 50 | limit | | | |"), std::string::npos) << md;
  const std::string tex = equation_latex(equations[0], run);
  EXPECT_NE(tex.find("\\label{tab:wage-equation-2001-women-2000}"), std::string::npos);
  EXPECT_NE(tex.find("\\label{tab:threshold-logits-2001-women-2000}"), std::string::npos);
  EXPECT_NE(tex.find("1 & 40 & 7 & strong & 38 & 9 & weak \\\\"), std::string::npos) << tex;
  // Fixed decimals per side's columns, for two significant digits of its smallest standard
  // error: the survey year's 1 (constant) gives one decimal; the base year's smallest positive
  // one, sqrt(2), one as well (its constant's 0 says nothing of the precision).
  EXPECT_NE(tex.find("constant & 10.0 & (1.0) & 8.0 & (0.0)"), std::string::npos) << tex;
}

// A run with replicate weights: the coefficients' standard errors come from the survey's
// variance formula about the point estimate, and the tables name that method, not a bootstrap.
TEST_F(AppendixTables, ReplicateWeightRunsGetTheirFormulasStandardErrors) {
  const auto files = find_coefficient_files(records, {{2001, (dir / "boot2001.txt").string()}}, 2);
  const ReplicateFormula formula{"successive_difference", 0};
  const std::vector<YearEquation> equations = year_equations(report, records, files, formula);
  ASSERT_EQ(equations.size(), 1u);
  // The constant's replicates 1, 2, 3 about its point estimate 10: 4/3 of 81 + 64 + 49.
  EXPECT_NEAR(equations[0].coefficients[0].year.se, std::sqrt(4.0 / 3.0 * 194.0), 1e-12);
  RunDescription replicate_run = run;
  replicate_run.variance_method = variance_method(formula, false, false);
  const std::string tex = equation_latex(equations[0], replicate_run);
  EXPECT_NE(tex.find("Standard errors from successive-difference replicate weights in "
                     "parentheses: the variance formula of the replicate weights"),
            std::string::npos)
      << tex;
  EXPECT_EQ(tex.find("Bootstrap"), std::string::npos);
  const std::string md = equation_markdown(equations[0], replicate_run);
  EXPECT_NE(md.find("Standard errors from successive-difference replicate weights in parentheses, "
                    "from "),
            std::string::npos)
      << md;
}

TEST_F(AppendixTables, ACoefficientFileOfAnotherShapeIsAnError) {
  std::ofstream(dir / "bad.txt") << "1\t3\n2001\t1\t2\t\n";
  try {
    read_coefficient_file((dir / "bad.txt").string(), 2001, 2, 10);
    ADD_FAILURE() << "no error";
  } catch (const InputError& e) {
    EXPECT_NE(e.message().find("bad.txt: expected 5 columns"), std::string::npos) << e.message();
  }
}

}  // namespace
