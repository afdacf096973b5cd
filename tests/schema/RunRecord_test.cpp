// The run record's schema: the one writer writes back what the one reader read, records of the
// earlier formats (written by earlier builds) still read, and malformed fields are refused by
// name. Built without MPI and OpenSSL, as the floor is.
#include "schema/RunRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "data/InputError.h"
#include "schema/VarianceFormulas.h"

namespace {

using nlohmann::json;

std::string file_text(const std::string& name) {
  std::ifstream in(std::string(SCHEMA_RECORDS_DIR) + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The record as a format 4 writer names it: the fall-back count's new name, the version 4.
json as_format_4(json record) {
  record["format_version"] = kRunRecordVersion;
  for (json& year : record["years"]) {
    for (const char* part : {"point_estimate", "bootstrap"}) {
      if (!year.contains(part) || !year[part].contains("reached_line_242")) continue;
      year[part]["singular_starts"] = year[part]["reached_line_242"];
      year[part].erase("reached_line_242");
    }
  }
  return record;
}

// Records of format 3 written by the estimator before this schema: read and written again, each
// is the same record, key for key and value for value (the writer's order is that of the
// format, which the estimator's outputs compare byte for byte).
TEST(RunRecordSchema, RecordsOfTheLastFormatReadAndWriteBackUnchanged) {
  for (const char* name : {"format3_bootstrap_detail.json", "format3_integrated_point.json",
                           "format3_cluster_reverse.json", "format3_replicate_weights.json"}) {
    const std::string text = file_text(name);
    ASSERT_FALSE(text.empty()) << name;
    const RunRecord record = parse_run_record(text, name);
    const json back = json::parse(record_text(record));
    const json expected = as_format_4(json::parse(text));
    EXPECT_TRUE(back == expected) << name << ": " << json::diff(expected, back).dump();
    // The ordered keys as well: the writer lays the record out as the format does.
    const nlohmann::ordered_json original = nlohmann::ordered_json::parse(text);
    const nlohmann::ordered_json written = record_json(record);
    std::vector<std::string> keys_before, keys_after;
    for (const auto& [k, v] : original.items()) keys_before.push_back(k);
    for (const auto& [k, v] : written.items()) keys_after.push_back(k);
    EXPECT_EQ(keys_after, keys_before) << name;
  }
}

TEST(RunRecordSchema, EarlierFormatsReadWithTheirFields) {
  const RunRecord three = parse_run_record(file_text("format3_bootstrap_detail.json"), "3");
  const RunRecord two = parse_run_record(file_text("format2_bootstrap_detail.json"), "2");
  const RunRecord one = parse_run_record(file_text("format1_bootstrap.json"), "1");
  EXPECT_EQ(three.format_version, 3);
  EXPECT_EQ(two.format_version, 2);
  EXPECT_EQ(one.format_version, 1);
  for (const RunRecord* r : {&three, &two, &one}) {
    EXPECT_EQ(r->gender, 2);
    EXPECT_EQ(r->start_year, 1991);
    EXPECT_EQ(r->iterations, 3);
    ASSERT_EQ(r->years.size(), 2u);
    const RecordYear& y = r->years.at(1991);
    EXPECT_EQ(y.replications, 3);
    EXPECT_TRUE(y.singular_starts.has_value());  // reached_line_242 in these formats
    EXPECT_FALSE(y.fits_year.empty());
    EXPECT_TRUE(y.coefficients_sha256.empty());  // format 4 only
  }
  EXPECT_TRUE(three.detail);
  EXPECT_FALSE(three.detail_groups.empty());
  EXPECT_FALSE(three.years.at(1991).regressors.empty());
  EXPECT_TRUE(three.years.at(1991).sample_year.has_value());
  EXPECT_FALSE(three.years.at(1991).fits_year[0].rows_below.has_value() == false);
  EXPECT_FALSE(two.years.at(1991).sample_year.has_value());
  EXPECT_TRUE(two.coefficient_files.empty());
  EXPECT_FALSE(two.years.at(1991).bootstrap_sha256.empty());
  EXPECT_TRUE(one.years.at(1991).bootstrap_sha256.empty());
  EXPECT_FALSE(one.years.at(1991).nonfinite_replications.has_value());
  EXPECT_FALSE(one.detail);
}

// What format 4 adds reads back: the kept files' digests and the fall-backs under their name.
TEST(RunRecordSchema, TheDigestsOfTheKeptFilesReadBack) {
  RunRecord r = parse_run_record(file_text("format3_bootstrap_detail.json"), "r");
  r.years.at(1991).coefficients_sha256 = std::string(64, 'c');
  r.years.at(1991).detail_sha256 = std::string(64, 'd');
  r.years.at(1991).singular_starts = 7;
  const RunRecord back = parse_run_record(record_text(r), "r");
  EXPECT_EQ(back.format_version, 4);
  EXPECT_EQ(back.years.at(1991).coefficients_sha256, std::string(64, 'c'));
  EXPECT_EQ(back.years.at(1991).detail_sha256, std::string(64, 'd'));
  EXPECT_EQ(back.years.at(1991).singular_starts, 7);
  const json written = json::parse(record_text(r));
  EXPECT_EQ(written["years"][0]["bootstrap"]["coefficient_file_sha256"], std::string(64, 'c'));
  EXPECT_EQ(written["years"][0]["detail_file_sha256"], std::string(64, 'd'));
  EXPECT_FALSE(written["years"][0]["bootstrap"].contains("reached_line_242"));
}

TEST(RunRecordSchema, FieldsOfTheWrongTypeOrRangeAreRefusedByName) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"[1, 2]", "r.json: not a run record (no JSON object)"},
      {"{\"settings\": ", "r.json: not a run record ("},
      {R"({"settings": {"seed": 1e400}})", "r.json: not a run record ("},
      {R"({"format": "other"})", "r.json: not a run record (format \"other\")"},
      {R"({"settings": {"gender": 3}})", "r.json: settings.gender is 3, not 1 (men) or 2 (women)"},
      {R"({"settings": {"iterations": 4294967297}})",
       "r.json: settings.iterations is 4294967297, not a count from 0 to 2147483647"},
      {R"({"settings": {"start_year": 19910}})", "r.json: settings.start_year is 19910"},
      {R"({"settings": {"bootstrap": 1}})", "r.json: settings.bootstrap is not true or false"},
      {R"({"years": [{"year": 1991, "bootstrap": {"singular": -1}}]})",
       "r.json: years[0].bootstrap.singular is -1"},
      {R"({"years": [{"year": 1991, "bootstrap": {"outcomes": {"strong": 1.5}}}]})",
       "r.json: years[0].bootstrap.outcomes.strong is not a whole number"},
      {R"({"years": [{"year": 1991, "bootstrap": {"coefficient_file_sha256": 5}}]})",
       "r.json: years[0].bootstrap.coefficient_file_sha256 is not a text"},
      {R"({"years": [{"flags": []}]})", "r.json: years[0].year is missing"},
      {R"({"outputs": {"bootstrap": {"19x1": "f"}}})",
       "r.json: outputs.bootstrap has the key \"19x1\""},
      {R"({"inputs": [3]})", "r.json: inputs[0] is not an object"},
  };
  for (const Case& c : cases) {
    try {
      parse_run_record(c.text, "r.json");
      ADD_FAILURE() << c.text << " was read";
    } catch (const InputError& e) {
      EXPECT_EQ(e.message().rfind(c.expected, 0), 0u) << e.message();
    }
  }
}

// The one table of variance formulas: the factors for N = 4 and the centres.
TEST(VarianceFormulas, FactorsAndCentres) {
  struct Case {
    const char* name;
    double fay;
    double factor;
    bool full_sample;
  };
  const Case cases[] = {{"bootstrap", 0, 1.0 / 3.0, false},
                        {"successive_difference", 0, 1.0, true},
                        {"jackknife1", 0, 0.75, true},
                        {"brr", 0.5, 1.0, true}};
  for (const Case& c : cases) {
    const VarianceFormulaEntry* entry = variance_formula_named(c.name);
    ASSERT_NE(entry, nullptr) << c.name;
    EXPECT_DOUBLE_EQ(entry->factor(4, c.fay), c.factor) << c.name;
    EXPECT_EQ(entry->centred_on_full_sample, c.full_sample) << c.name;
  }
  EXPECT_EQ(variance_formula_named("jk2"), nullptr);
}

}  // namespace
