// The report of a gap run (-gap 1): the record's comparison, the wording of every output (the
// gap, the reference group, which group's structure each counterfactual takes; nothing left of
// the base year's), and the change of the gap between two years with its standard error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "TableTestSupport.h"
#include "data/InputError.h"
#include "report/inputs/RunRecord.h"
#include "report/outputs/GapChange.h"
#include "report/outputs/Renderings.h"
#include "report/statistics/ComparisonWording.h"

namespace {

using report_test::has;

// Gender 2 is the group studied and gender 1 the one it is compared with, which the outputs word
// as "Women minus men". The interval kind repeats the one two_years gives to build_report, so the
// description agrees with the numbers it is printed beside.
RunDescription gap_run(ChainOrder order = ChainOrder::kForward) {
  RunDescription run;
  run.gender = 2;
  run.gap_other_gender = 1;
  run.interval = IntervalKind::kNormal;
  run.order = order;
  return run;
}

// Two years, each with three replications.
std::vector<YearReport> two_years() {
  // The total change is the first level less the last: 90 - 110 = -20 in 2018 and 94 - 108 = -14
  // in 2019. The replications scatter around these (-20, -19 and -22 in 2018), so both years have
  // a standard error above zero for the change of the gap to combine.
  return build_report(
      {{2018, {90, 92, 95, 100, 110}}, {2019, {94, 95, 97, 101, 108}}},
      {{2018, "a", {{91, 92, 96, 101, 111}, {89, 91, 94, 99, 108}, {90, 93, 95, 100, 112}}},
       {2019, "b", {{95, 96, 98, 100, 107}, {93, 94, 97, 102, 109}, {94, 95, 96, 101, 108}}}},
      ReportOptions{std::nullopt, IntervalKind::kNormal, {}});
}

TEST(GapReport, TheRecordNamesTheOtherGenderAndItsTables) {
  // Both inputs are of 2019, so the year alone cannot tell them apart. The gender on each input
  // decides whether it belongs to the run's own side or to the base side.
  const RunRecord gap = report_record(R"({
    "settings": {"gender": 2, "gap": 1},
    "comparison": {"kind": "gender_gap", "base_side": {"gender": 1}},
    "inputs": [{"year": 2019, "path": "d/w", "sha256": "aa", "gender": 2},
               {"year": 2019, "path": "d/m", "sha256": "bb", "gender": 1}]})",
                                      "run_2.json");
  EXPECT_TRUE(gap.gap);
  EXPECT_EQ(gap.base_side_gender, 1);
  EXPECT_FALSE(gap.base_year);
  // The count is asserted first, so a missing year ends the test with a message instead of an
  // exception from at().
  ASSERT_EQ(inputs_by_year(gap).count(2019), 1u);
  EXPECT_EQ(inputs_by_year(gap).at(2019).path, "d/w");
  ASSERT_EQ(base_side_inputs_by_year(gap).count(2019), 1u);
  EXPECT_EQ(base_side_inputs_by_year(gap).at(2019).path, "d/m");

  // A run against a base year has neither a gap setting nor a base side, and its single input must
  // not turn up as one.
  const RunRecord years = report_record(
      R"({"settings": {"gender": 2, "base_year": 1976}, "inputs": [{"year": 1976, "path": "x"}]})",
      "run_2.json");
  EXPECT_FALSE(years.gap);
  EXPECT_FALSE(years.base_side_gender);
  EXPECT_TRUE(base_side_inputs_by_year(years).empty());
}

TEST(GapReport, OutputsSpeakOfTheGapAndTheReferenceGroup) {
  const std::vector<YearReport> report = two_years();
  // A run against a base year keeps its texts, whatever they say.
  RunDescription years = report_test::run_of(2);
  const std::string plain = report_markdown(report, years);
  // The rewording applies to gap runs alone: for any other run worded() must hand the text back
  // unchanged.
  EXPECT_EQ(worded(years, plain), plain);
  EXPECT_TRUE(gap_line(years).empty());

  for (const ChainOrder order : {ChainOrder::kForward, ChainOrder::kReverse}) {
    SCOPED_TRACE(order == ChainOrder::kReverse ? "reverse" : "forward");
    const RunDescription run = gap_run(order);
    const std::string md = worded(run, report_markdown(report, run));
    const std::string tex = worded(run, report_latex(report, run));
    EXPECT_TRUE(has(md, "# Decomposition of the gender gap in mean modelled earnings\n"));
    // The chain's order decides the reference group: men in the forward order, women in the
    // reverse one.
    const std::string reference = order == ChainOrder::kReverse ? "women" : "men";
    EXPECT_TRUE(has(md, "**Women minus men, reference group " + reference + ", 2018–2019**"));
    EXPECT_TRUE(has(md, "reference group: " + reference + "."));
    EXPECT_TRUE(has(md, "| Gap |"));
    EXPECT_TRUE(
        has(md, order == ChainOrder::kReverse ? "L2 men's people" : "r2 men's participation"));
    EXPECT_TRUE(
        has(tex, "Decomposition of the gender gap in mean modelled earnings: Women minus men"));
    EXPECT_TRUE(has(tex, "Men's\\\\"));
    for (const std::string& text : {md, tex}) {
      // The search is case-sensitive, so "total change" is listed in both spellings.
      for (const char* gone :
           {"base year", "Base", "survey year", "total change", "Total change"}) {
        EXPECT_FALSE(has(text, gone)) << gone;
      }
    }
  }
}

TEST(GapReport, ChangeOfTheGapBetweenTwoYears) {
  const std::vector<YearReport> report = two_years();
  const GapChange change = gap_change(report, 2018, 2019);
  ASSERT_EQ(change.rows.size(), 6u);
  const YearReport& first = report[0];
  const YearReport& second = report[1];
  for (const GapChangeRow& row : change.rows) {
    // A row's quantity is also its index into each year's quantities, which pairs the row with its
    // two summaries.
    const Summary& a = first.quantities[row.quantity];
    const Summary& b = second.quantities[row.quantity];
    EXPECT_DOUBLE_EQ(row.change, b.estimate - a.estimate) << row.quantity;
    // Separate samples, independent replications: the variances add.
    EXPECT_DOUBLE_EQ(row.se, std::sqrt(a.se * a.se + b.se * b.se)) << row.quantity;
    // The interval is the normal one, 1.96 standard errors to each side. The tolerance allows for
    // rounding in the subtraction of the two ends.
    EXPECT_NEAR(row.ci_high - row.ci_low, 2 * 1.959963984540054 * row.se, 1e-12);
  }
  EXPECT_EQ(change.rows[0].quantity, kTotalChange);
  // -14 less -20 is a change of +6.
  EXPECT_DOUBLE_EQ(change.rows[0].change, (94 - 108) - (90 - 110));
  const RunDescription run = gap_run();
  EXPECT_TRUE(has(gap_change_markdown(change, run), "| Gap | "));
  EXPECT_TRUE(has(gap_change_csv(change, run), "2018,2019,total_change,-20,"));
  EXPECT_TRUE(has(gap_change_latex(change, run), "Change of the gender gap"));
  // 2017 is not in the report, so there is no second gap to subtract from.
  EXPECT_THROW(gap_change(report, 2018, 2017), InputError);
}

}  // namespace
