#include "report/inputs/RecordedImport.h"

#include <gtest/gtest.h>

#include <string>

#include "data/InputError.h"
#include "report/inputs/ReportSources.h"
#include "report/inputs/RunRecord.h"
#include "report/statistics/DescribeRun.h"

namespace {

// A record of a weighted run on imported tables, with the importer's import.json copied in as
// "import" (shortened: one table per year, two roles besides the weight).
constexpr const char* kRecord = R"json({
  "format": "earndecomp-run-record",
  "settings": { "gender": 2, "base_year": 1976, "weights_column": 20 },
  "weighting": { "survey_weights": "column 20" },
  "inputs": [ { "year": 1976, "path": "data/data_1976_females_2020_MR_1.txt", "sha256": "aa" },
              { "year": 1977, "path": "data/data_1977_females_2020_MR_1.txt", "sha256": "bb" } ],
  "import": {
    "format": "earndecomp-import", "format_version": 1, "importer_version": "v3-2-gabc",
    "extract": { "file": "cps.csv", "sha256": "ff" },
    "roles": { "age": { "column": 4, "variable": "AGE" },
               "hourly_wage": { "column": 12, "derived_from": "earnings" },
               "weight": { "column": 20, "variable": "ASECWT" } },
    "weight": { "variable": "ASECWT", "column": 20 },
    "prices": { "base_year": 2012, "index": { "1976": 56.9, "1977": 60.6 } },
    "columns": 21,
    "tables": [ { "file": "data_1976_females_2020_MR_1.txt", "year": 1976, "gender": 2,
                  "sha256": "aa" },
                { "file": "data_1977_females_2020_MR_1.txt", "year": 1977, "gender": 2,
                  "sha256": "bb" } ]
  }
})json";

TEST(RecordedImport, TheRecordsCopyOfTheImportIsRead) {
  const ImportMetadata m = report_record(kRecord, "r.json").import;
  ASSERT_TRUE(m.present);
  EXPECT_EQ(m.format_version, 1);
  EXPECT_EQ(m.importer_version, "v3-2-gabc");
  EXPECT_EQ(m.weight_variable, "ASECWT");
  EXPECT_EQ(m.weight_column, 20);
  EXPECT_EQ(m.price_base_year, 2012);
  ASSERT_EQ(m.columns.count(4), 1u);
  EXPECT_EQ(m.columns.at(4).variable, "AGE");
  EXPECT_EQ(m.columns.at(12).derived_from, "earnings");
  EXPECT_EQ(m.table_sha256, (std::vector<std::string>{"aa", "bb"}));
  EXPECT_FALSE(report_record(R"({"settings": {}})", "r.json").import.present);
  EXPECT_FALSE(report_record(R"({"import": null})", "r.json").import.present);
}

TEST(RecordedImport, UnitsAndWeightsAreNamedAsTheImportMadeThem) {
  ImportMetadata m = report_record(kRecord, "r.json").import;
  // The levels are hundreds of hours times an hourly wage in 2012 dollars: the report shows them
  // in dollars, a hundred times the estimator's numbers.
  EXPECT_EQ(import_units(m), "mean modelled annual earnings: 2012 dollars a year");
  EXPECT_EQ(import_level_scale(m), 100.0);
  EXPECT_EQ(import_survey_weights(m, 20), "ASECWT");
  EXPECT_EQ(import_survey_weights(m, 4), "column 4 (AGE, the import's age)");
  EXPECT_EQ(import_survey_weights(m, 12),
            "column 12 (derived from earnings, the import's hourly_wage)");
  EXPECT_EQ(import_survey_weights(m, 7), "");  // a column the import did not map
  EXPECT_EQ(import_survey_weights(m, std::nullopt),
            "none (the tables' weight ASECWT, column 20, was not used)");
  // Not deflated ("prices": null), no weight mapped ("weight": null).
  const ImportMetadata plain =
      report_record(R"({"import": {"prices": null, "weight": null}})", "r.json").import;
  EXPECT_EQ(import_units(plain),
            "mean modelled annual earnings: hundreds of hours a year times the hourly wage at "
            "current prices");
  EXPECT_EQ(import_survey_weights(plain, std::nullopt), "");
  // Metadata that does not say: nothing to add.
  const ImportMetadata silent = report_record(R"({"import": {}})", "r.json").import;
  EXPECT_EQ(import_units(silent), "");
  EXPECT_EQ(import_survey_weights(silent, 20), "");
}

TEST(RecordedImport, OnlyTheTablesTheImportWroteAreDescribed) {
  ImportMetadata m = report_record(kRecord, "r.json").import;
  EXPECT_EQ(import_mismatch(m, {"aa", "bb"}, {"t76", "t77"}), "");
  EXPECT_EQ(import_mismatch(m, {"aa", "cc"}, {"t76", "t77"}),
            "the table t77 is not one the import wrote (its checksum is not among the import's "
            "tables)");
  m.format_version = kImportFormatVersion + 1;
  EXPECT_EQ(import_mismatch(m, {"aa", "bb"}, {"t76", "t77"}),
            "its format_version 2 is newer than this report reads (1)");
}

TEST(RecordedImport, MalformedMetadataIsRefusedByName) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"import": []})", "r.json: import is not an object"},
      {R"({"import": {"format": "other"}})",
       "r.json: import.format is \"other\", not \"earndecomp-import\""},
      {R"({"import": {"weight": {"variable": 20}}})",
       "r.json: import.weight.variable is not a text"},
      {R"({"import": {"prices": {"base_year": 4294969308}}})",
       "r.json: import.prices.base_year is 4294969308, not a year from 1000 to 9999"},
      {R"({"import": {"roles": {"age": 4}}})", "r.json: import.roles.age is not an object"},
      {R"({"import": {"tables": [{"sha256": 1}]}})",
       "r.json: import.tables[0].sha256 is not a text"},
  };
  for (const Case& c : cases) {
    try {
      report_record(c.text, "r.json");
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

TEST(RecordedImport, TheDescriptionOfTheRunTakesItsUnitsAndWeightFromTheImport) {
  ReportSources sources;
  sources.records.push_back(report_record(kRecord, "r.json"));
  RunDescription run = describe_run(sources, IntervalKind::kPercentile);
  EXPECT_EQ(run.units, "mean modelled annual earnings: 2012 dollars a year");
  EXPECT_EQ(run.level_scale, 100.0);
  EXPECT_EQ(run.import_variables.at("age"), "AGE");
  EXPECT_EQ(run.survey_weights, "ASECWT");
  EXPECT_TRUE(run.notes.empty());
  // A table the import did not write: the record's own texts, and a note that says why.
  sources.records[0].inputs[1].sha256 = "edited";
  run = describe_run(sources, IntervalKind::kPercentile);
  EXPECT_EQ(run.units, "");
  EXPECT_EQ(run.level_scale, 1.0);
  EXPECT_EQ(run.survey_weights, "column 20");
  ASSERT_EQ(run.notes.size(), 1u);
  EXPECT_EQ(run.notes[0].rfind("r.json: the import metadata is not used: the table "
                               "data/data_1977_females_2020_MR_1.txt is not one the import wrote",
                               0),
            0u)
      << run.notes[0];
  // A record that says more than the estimator's generic texts keeps what it says.
  sources.records[0].inputs[1].sha256 = "bb";
  sources.records[0].survey_weights = "column 20 (checked by hand)";
  sources.records[0].units = "thousands of euros";
  run = describe_run(sources, IntervalKind::kPercentile);
  EXPECT_EQ(run.survey_weights, "column 20 (checked by hand)");
  EXPECT_EQ(run.units, "thousands of euros");
  EXPECT_EQ(run.level_scale, 1.0);  // its numbers are as the record says
}

// The covariate groups in words, the column-3 group and the region with the variable the import
// read when its metadata names it; a name the report does not know stays as it is.
TEST(RecordedImport, CovariateGroupsAreNamedInWords) {
  RunDescription run;
  const std::pair<const char*, const char*> plain[] = {
      {"education", "education"}, {"education_x_experience", "experience \u00d7 education"},
      {"non_white", "non-white"}, {"column3_group", "column-3 group"},
      {"region", "region"},       {"selection", "selection term"},
      {"educ^2", "educ^2"}};
  for (const auto& [name, words] : plain) EXPECT_EQ(group_label(name, run), words);
  run.import_variables = {{"group", "METRO"}, {"region", "REGION"}};
  EXPECT_EQ(group_label("column3_group", run), "column-3 group (METRO)");
  EXPECT_EQ(group_label("region", run), "region (REGION)");
}

}  // namespace
