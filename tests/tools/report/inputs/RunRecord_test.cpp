/*
 * Feeds report_record JSON texts held in memory and checks the RunRecord it returns or the
 * InputError it throws. The second argument is the record's path, which the tests use in two ways:
 * its folder anchors relative output names, and it opens every error message. Reading is lenient
 * about what is absent or unknown, which leaves fields empty, but strict about what is present, so
 * a value of the wrong type or range stops the read. The cases run from a full record through
 * sparse and malformed ones to the settings and checksums that identify a run.
 */
#include "report/inputs/RunRecord.h"

#include <gtest/gtest.h>

#include <string>

#include "data/InputError.h"

namespace {

// A record as the estimator writes it, with a field this reader does not know.
constexpr const char* kRecord = R"json({
  "format": "earndecomp-run-record",
  "format_version": 1,
  "program": { "name": "earndecomp", "version": "v2-14-gabc1234" },
  "command_line": ["earndecomp", "-gender", "2", "-bootstrap", "1", "-outdir", "boot"],
  "settings": { "data_directory": "data/", "gender": 2, "start_year": 1976, "end_year": 1978,
                "base_year": 1976, "bootstrap": true, "iterations": 50, "seed": 5489,
                "weights_column": null, "wage_weights": true, "group_size": 4,
                "output_directory": "boot" },
  "weighting": { "survey_weights": "column 23",
                 "bootstrap_weights": "exponential (-ln u), Bayesian bootstrap",
                 "wage_regression": "weighted least squares with the row weights" },
  "units": "mean modelled annual earnings: hundreds of hours a year times the hourly wage",
  "outputs": { "results": "results_noboot_2_.txt",
               "bootstrap": { "1977": "intermediate_file_bootstrap1977.txt",
                              "1978": "/abs/intermediate_file_bootstrap1978.txt" } },
  "status": "finished",
  "future_field": { "anything": [1, 2, 3] },
  "years": [
    { "year": 1977, "flagged": true,
      "flags": ["threshold logit 12 of the year side: iteration limit",
                "singular wage regression (base side)"],
      "bootstrap": { "replications": 50, "flagged_replications": 3 } },
    { "year": 1978, "flagged": false, "flags": [] }
  ]
})json";

// The "future_field" object in kRecord must pass without an error, so a record with additional
// fields stays readable.
TEST(RunRecord, ReadsEveryFieldTheReportUsesAndAnchorsOutputsAtTheRecordsFolder) {
  const RunRecord r = report_record(kRecord, "study/boot/run_2.json");
  EXPECT_EQ(r.path, "study/boot/run_2.json");
  EXPECT_EQ(r.program_version, "v2-14-gabc1234");
  EXPECT_EQ(r.status, "finished");
  EXPECT_EQ(r.gender, 2);
  EXPECT_EQ(r.start_year, 1976);
  EXPECT_EQ(r.end_year, 1978);
  // base_year is an optional, and an empty one compares unequal to any number, so this also proves
  // that the field was found.
  EXPECT_EQ(r.base_year, 1976);
  EXPECT_EQ(r.bootstrap, true);
  EXPECT_EQ(r.iterations, 50);
  EXPECT_EQ(r.survey_weights, "column 23");
  EXPECT_EQ(r.wage_regression, "weighted least squares with the row weights");
  EXPECT_EQ(r.units,
            "mean modelled annual earnings: hundreds of hours a year times the hourly wage");
  // The prefix is the folder of the path passed in, "study/boot/", not the record's own
  // "output_directory", which is just "boot".
  EXPECT_EQ(r.results, "study/boot/results_noboot_2_.txt");
  ASSERT_EQ(r.bootstrap_files.size(), 2u);
  // The JSON keys are texts; the reader turns "1977" into the integer key 1977.
  EXPECT_EQ(r.bootstrap_files.at(1977), "study/boot/intermediate_file_bootstrap1977.txt");
  // An absolute name is kept as it stands; prefixing it with the record's folder would point to
  // another place.
  EXPECT_EQ(r.bootstrap_files.at(1978), "/abs/intermediate_file_bootstrap1978.txt");
  ASSERT_EQ(r.years.size(), 2u);
  EXPECT_TRUE(r.years.at(1977).flagged);
  EXPECT_EQ(r.years.at(1977).flags.size(), 2u);
  EXPECT_EQ(r.years.at(1977).flagged_replications, 3);
  EXPECT_FALSE(r.years.at(1978).flagged);
}

TEST(RunRecord, AbsentFieldsStayUnknown) {
  // A record written at the start of a run: no outputs, no years yet.
  const RunRecord r = report_record(
      R"({"format": "earndecomp-run-record", "settings": {"gender": 1}, "status": "running"})",
      "run_1.json");
  EXPECT_EQ(r.gender, 1);
  // A missing number is an empty optional and a missing text an empty string, so users of a record
  // must test for both before relying on a value.
  EXPECT_FALSE(r.base_year.has_value());
  EXPECT_TRUE(r.survey_weights.empty());
  EXPECT_TRUE(r.results.empty());
  EXPECT_TRUE(r.bootstrap_files.empty());
  EXPECT_TRUE(r.years.empty());
  // A year listing flags is flagged even without "flagged".
  const RunRecord f = report_record(R"({"years": [{"year": 1990, "flags": ["x"]}]})", "r");
  // This record also has no "format", and is still accepted: an absent format is tolerated, while
  // a different one is refused.
  EXPECT_TRUE(f.years.at(1990).flagged);
}

TEST(RunRecord, MalformedRecordsNameTheFileAndTheField) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Messages give the field's full path, with list positions counted from 0. The large values show
  // why the range check must precede narrowing: 4294967297 is 2^32 + 1 and would typically become
  // gender 1, 4294969272 is 2^32 + 1976 and would become the year 1976, and 1099511627776 is 2^40
  // and would become a count of 0.
  const Case cases[] = {
      {R"({"settings": {"gender": "women"}})", "r.json: settings.gender is not a whole number"},
      {R"({"settings": {"base_year": 1976.5}})",
       "r.json: settings.base_year is not a whole number"},
      {R"({"weighting": []})", "r.json: weighting is not an object"},
      {R"({"outputs": {"bootstrap": {"latest": "x.txt"}}})",
       "r.json: outputs.bootstrap has the key \"latest\", not a year from 1000 to 9999"},
      {R"({"outputs": {"detail": {"1990": 3}}})", "r.json: outputs.detail.1990 is not a text"},
      {R"({"outputs": {"detail": {"latest": "x.txt"}}})",
       "r.json: outputs.detail has the key \"latest\", not a year from 1000 to 9999"},
      {R"({"years": [{"flagged": true}]})", "r.json: years[0].year is missing"},
      {R"({"years": [{"year": 1990, "flags": "none"}]})",
       "r.json: years[0].flags is not a list of texts"},
      {R"({"format": "something-else"})", "r.json: not a run record (format \"something-else\")"},
      {"[1, 2]", "r.json: not a run record (no JSON object)"},
      // Whole numbers beyond their range are refused before any narrowing to int.
      {R"({"settings": {"gender": 4294967297}})",
       "r.json: settings.gender is 4294967297, not 1 (men) or 2 (women)"},
      {R"({"settings": {"gender": 0}})", "r.json: settings.gender is 0, not 1 (men) or 2 (women)"},
      {R"({"settings": {"base_year": 4294969272}})",
       "r.json: settings.base_year is 4294969272, not a year from 1000 to 9999"},
      // Years have the data floor's bounds, as every table's.
      {R"({"settings": {"base_year": 999}})",
       "r.json: settings.base_year is 999, not a year from 1000 to 9999"},
      {R"({"outputs": {"bootstrap": {"10000": "x.txt"}}})",
       "r.json: outputs.bootstrap has the key \"10000\", not a year from 1000 to 9999"},
      {R"({"settings": {"group_size": -1}})",
       "r.json: settings.group_size is -1, not a count from 0 to 2147483647"},
      {R"({"years": [{"year": 18446744073709551615}]})",
       "r.json: years[0].year is 18446744073709551615, not a year from 1000 to 9999"},
      {R"({"years": [{"year": -9223372036854775808}]})",
       "r.json: years[0].year is -9223372036854775808, not a year from 1000 to 9999"},
      {R"({"years": [{"year": 1990, "bootstrap": {"flagged_replications": 1099511627776}}]})",
       "r.json: years[0].bootstrap.flagged_replications is 1099511627776, not a count from 0 to "
       "2147483647"},
  };
  for (const Case& c : cases) {
    try {
      report_record(c.text, "r.json");
      // A non-fatal failure, so the remaining cases still run after one that throws nothing.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const InputError& e) {
      // The whole message is compared, so rewording an error in the reader means changing its case
      // here.
      EXPECT_EQ(e.message(), c.message);
    }
  }
  try {
    report_record("{\"settings\": ", "r.json");
    ADD_FAILURE() << "no error for a cut-off record";
  } catch (const InputError& e) {
    // rfind with start position 0 can match only at the beginning, so this tests the prefix; the
    // detail after the parenthesis is left open.
    EXPECT_EQ(e.message().rfind("r.json: not a run record (", 0), 0u) << e.message();
  }
}

TEST(RunRecord, SettingsThatTellRunsApartAreRead) {
  const RunRecord r = report_record(
      R"({"settings": {"seed": 77, "group_size": 4, "weights_column": null, "wage_weights": false},
          "inputs": [{"year": 1976, "path": "d/a.txt", "sha256": "ab"}],
          "years": [{"year": 1977, "bootstrap": {"replications": 3, "bootstrap_file_sha256": "cd"}}]})",
      "r.json");
  EXPECT_EQ(r.seed, 77);
  EXPECT_EQ(r.group_size, 4);
  // A null weights_column counts as recorded with no column, which differs from a record that
  // never mentions it: the value is empty in the first case too, so only this flag tells them
  // apart.
  EXPECT_TRUE(r.weights_column_recorded);
  EXPECT_EQ(r.weights_column, std::nullopt);
  EXPECT_EQ(r.wage_weights, false);
  // inputs_by_year keys the entries of the "inputs" list by their "year", here 1976.
  EXPECT_EQ(inputs_by_year(r).at(1976).sha256, "ab");
  EXPECT_EQ(r.years.at(1977).bootstrap_sha256, "cd");
  EXPECT_FALSE(report_record("{}", "r.json").weights_column_recorded);
}

}  // namespace
