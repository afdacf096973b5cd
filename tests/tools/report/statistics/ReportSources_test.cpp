/*
 * Lays out small run records, results tables and bootstrap files in a temporary folder, then
 * checks which of them find_sources settles on and which gender and base year it reports. Each
 * test writes its files first, because the records are read from disk during the call, and then
 * fills a SourceRequest with a folder, a table or a record. One test hands the sources on to
 * apply_flags to see the records' year entries reach the report rows.
 */
#include "report/inputs/ReportSources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "data/InputError.h"
#include "report/statistics/DescribeRun.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class Sources : public testing::Test {
 protected:
  // The default text is a table of one row and six columns, enough where only the file's presence
  // or name matters. Writing a name again replaces the old contents, which the two-run test uses
  // to change a record.
  std::string write(const std::string& name,
                    const std::string& text = "1\t6\n1990\t1\t1\t1\t1\t1\n") {
    const fs::path path = root / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    return path.string();
  }
  std::string at(const std::string& name) const { return (root / name).string(); }

  // A record of gender g and base year b that names its results table and bootstrap files.
  static std::string record(int g, int b, const std::string& outputs) {
    // The outputs text is pasted in unquoted, so it must itself be a JSON object; "{}" stands for
    // a record without outputs.
    return R"({"settings": {"gender": )" + std::to_string(g) + R"(, "base_year": )" +
           std::to_string(b) + R"(}, "outputs": )" + outputs + "}";
  }

  // Must stay above root, which is initialised from it: members are set up in order of
  // declaration.
  TemporaryFolder folder{"report-sources"};
  const fs::path root = folder.path();
};

TEST_F(Sources, ABootstrapFolderWithARecordNeedsNothingElse) {
  // The record lists files outside the folder it lives in.
  write(
      "boot/run_2.json",
      record(
          2, 1976,
          R"({"results": "results_noboot_2_.txt", "bootstrap": {"1977": "../elsewhere/b1977.txt", "1976": "b1976.txt"}})"));
  write("boot/results_noboot_2_.txt");
  write("boot/intermediate_file_bootstrap1978.txt");  // not listed, so not taken
  SourceRequest request;
  request.bootstrap_dir = at("boot");
  const ReportSources s = find_sources(request);
  ASSERT_EQ(s.records.size(), 1u);
  EXPECT_EQ(s.gender, 2);
  EXPECT_EQ(s.base_year, 1976);
  EXPECT_EQ(s.results, at("boot/results_noboot_2_.txt"));
  ASSERT_EQ(s.bootstrap_files.size(), 2u);
  // Neither bootstrap file was written, so listing in the record is enough. The record gives 1977
  // first, yet the result is in year order, and "../elsewhere" is resolved against the record's
  // folder.
  EXPECT_EQ(s.bootstrap_files[0], std::make_pair(1976, at("boot/b1976.txt")));
  EXPECT_EQ(s.bootstrap_files[1], std::make_pair(1977, at("elsewhere/b1977.txt")));
}

TEST_F(Sources, WithoutARecordTheFolderIsSearchedAndTheGenderMustBeGiven) {
  write("boot/intermediate_file_bootstrap_males1977.txt");
  write("boot/intermediate_file_bootstrap1977.txt");
  SourceRequest request;
  request.bootstrap_dir = at("boot");
  EXPECT_THROW(find_sources(request), UsageError);
  // Both files are for 1977, one with "_males" in its name and one without; gender 1 picks the
  // former alone.
  request.gender = 1;
  const ReportSources s = find_sources(request);
  EXPECT_TRUE(s.records.empty());
  ASSERT_EQ(s.bootstrap_files.size(), 1u);
  EXPECT_EQ(s.bootstrap_files[0].second, at("boot/intermediate_file_bootstrap_males1977.txt"));
}

TEST_F(Sources, TheRecordBesideAResultsTableIsTheOneOfItsGender) {
  write("run/run_1.json", record(1, 1980, R"({"results": "results_noboot_1_.txt"})"));
  write("run/run_2.json", record(2, 1990, R"({"results": "mine.txt"})"));
  SourceRequest by_name;
  by_name.results = write("run/results_noboot_1_.txt");
  const ReportSources men = find_sources(by_name);
  ASSERT_EQ(men.records.size(), 1u);
  EXPECT_EQ(men.base_year, 1980);
  EXPECT_EQ(men.gender, 1);

  // A table of another name: the record that names it.
  SourceRequest by_record;
  // "mine.txt" tells nothing of a gender, so only the outputs of run_2.json can link it to gender
  // 2.
  by_record.results = write("run/mine.txt");
  const ReportSources women = find_sources(by_record);
  ASSERT_EQ(women.records.size(), 1u);
  EXPECT_EQ(women.gender, 2);

  // Without any record the gender still follows from the table's name.
  SourceRequest bare;
  bare.results = write("bare/results_noboot_2_.txt");
  EXPECT_EQ(find_sources(bare).gender, 2);
  EXPECT_FALSE(find_sources(bare).base_year.has_value());
}

TEST_F(Sources, TwoRunsAreBothReadAndMustDescribeTheSameStudy) {
  write("point/run_2.json",
        R"({"settings": {"gender": 2, "base_year": 1976}, "weighting": {"survey_weights": "none"},
            "years": [{"year": 1977, "flags": ["point fit"]}]})");
  write("boot/run_2.json",
        R"({"settings": {"gender": 2, "base_year": 1976}, "weighting": {"survey_weights": "none"},
            "outputs": {"bootstrap": {"1977": "intermediate_file_bootstrap1977.txt"}},
            "years": [{"year": 1977, "flags": ["replication fit", "point fit"]}, {"year": 1978, "flagged": true},
                      {"year": 1979, "bootstrap": {"replications": 50, "flagged_replications": 2}}]})");
  write("boot/intermediate_file_bootstrap1977.txt");
  SourceRequest request;
  // This table is never written; the record beside its path is found all the same.
  request.results = write("point/results_noboot_2_.txt");
  request.bootstrap_dir = at("boot");
  const ReportSources s = find_sources(request);
  ASSERT_EQ(s.records.size(), 2u);
  // The bootstrap folder's record comes first, although the request also names a results table.
  EXPECT_EQ(s.records[0].path, at("boot/run_2.json"));
  EXPECT_EQ(s.bootstrap_files.size(), 1u);

  std::vector<YearReport> report(3);
  report[0].year = 1977;
  report[1].year = 1978;
  report[2].year = 1979;
  apply_flags(s, report);
  EXPECT_TRUE(report[0].flagged);
  // Both records flag "point fit" for 1977, and it must appear once.
  EXPECT_EQ(report[0].flags, (std::vector<std::string>{"replication fit", "point fit"}));
  EXPECT_TRUE(report[1].flagged);
  // Flagged replications, here 2 of 50, are recorded as counts but do not flag the year itself.
  EXPECT_FALSE(report[2].flagged);
  EXPECT_EQ(report[2].flagged_replications, 2);
  EXPECT_EQ(report[2].recorded_replications, 50);

  // The command line cannot contradict a record, nor one record the other.
  request.gender = 1;
  EXPECT_THROW(find_sources(request), InputError);
  // Cleared so that the next two errors can come only from the records disagreeing.
  request.gender.reset();
  write("point/run_2.json", R"({"settings": {"gender": 2, "base_year": 1980}})");
  EXPECT_THROW(find_sources(request), InputError);
  // Without settings this record has no gender or base year to clash, which leaves the weighting
  // as the sole difference.
  write("point/run_2.json", R"({"weighting": {"survey_weights": "column 21"}})");
  EXPECT_THROW(find_sources(request), InputError);
}

TEST_F(Sources, ARecordAloneNamesEverything) {
  write("x/run_1.json", record(1, 1976, R"({"results": "r.txt", "bootstrap": {"1977": "b.txt"}})"));
  write("x/r.txt");
  SourceRequest request;
  request.record = at("x/run_1.json");
  const ReportSources s = find_sources(request);
  EXPECT_EQ(s.results, at("x/r.txt"));
  EXPECT_EQ(s.bootstrap_files.size(), 1u);

  // A record that names a results table not (yet) written says so and goes on.
  write("y/run_1.json", record(1, 1976, R"({"results": "r.txt", "bootstrap": {"1977": "b.txt"}})"));
  request.record = at("y/run_1.json");
  const ReportSources early = find_sources(request);
  // The missing table yields an empty path and one note; the unwritten b.txt adds no second note.
  EXPECT_TRUE(early.results.empty());
  ASSERT_EQ(early.notes.size(), 1u);

  // Empty outputs leave neither a table nor bootstrap files to report on, which is an error rather
  // than a note.
  write("z/run_1.json", record(1, 1976, "{}"));
  request.record = at("z/run_1.json");
  EXPECT_THROW(find_sources(request), InputError);
}

}  // namespace
