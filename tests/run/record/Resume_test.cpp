#include "run/record/Resume.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "data/InputError.h"
#include "data/SaveData.h"
#include "run/record/KeptFileDigest.h"
#include "run/record/RecordFile.h"
#include "run/settings/CommandLine.h"
#include "support/TemporaryFolder.h"

namespace {

RunRecord record() {
  return parse_run_record(R"({
    "format": "earndecomp-run-record",
    "program": {"name": "earndecomp", "version": "v1"},
    "settings": {"gender": 2, "start_year": 1991, "end_year": 1992, "base_year": 1990,
                 "bootstrap": true, "iterations": 8, "seed": 5489, "output_directory": "a/"},
    "layout": {"world_size": 4, "group_size": 2, "groups": 2},
    "inputs": [{"year": 1990, "path": "d/t1990", "bytes": 10, "sha256": "aa"},
               {"year": 1991, "path": "d/t1991", "bytes": 11, "sha256": "bb"}]
  })",
                          "r.json");
}

TEST(Resume, TheSameStudyInAnotherLayoutOrFolderMayContinue) {
  RunRecord now = record();
  now.world_size = 6;
  now.groups = 3;
  now.output_directory = "b/";
  now.command_line = {"earndecomp", "-resume", "1"};
  EXPECT_TRUE(resume_differences(record(), now).empty());
}

TEST(Resume, EachDifferenceIsNamed) {
  struct Case {
    void (*change)(RunRecord&);
    const char* expected;
  };
  const Case cases[] = {
      {[](RunRecord& r) { r.iterations = 9; }, "iterations (-iterations): 8 in the record, 9 now"},
      {[](RunRecord& r) { r.seed = 7; }, "seed (-seed): 5489 in the record, 7 now"},
      {[](RunRecord& r) { r.layout_group_size = 1; },
       "processes per group (-groupsize): 2 in the record, 1 now"},
      {[](RunRecord& r) { r.program_version = "v2"; },
       "program version: \"v1\" in the record, \"v2\" now"},
      {[](RunRecord& r) { r.weights_column = 23; },
       "survey weights column (-weights): not in the record, 23 now"},
      {[](RunRecord& r) { r.inputs[1].sha256 = "cc"; },
       "input table d/t1991: its contents have changed"},
      {[](RunRecord& r) { r.inputs[1].bytes = 12; },
       "input table d/t1991: 11 bytes in the record, 12 now"},
      {[](RunRecord& r) { r.inputs[1].year = 1992; }, "input table d/t1991: not in the record"},
  };
  for (const Case& c : cases) {
    RunRecord now = record();
    c.change(now);
    const std::vector<std::string> d = resume_differences(record(), now);
    ASSERT_EQ(d.size(), 1u) << c.expected;
    EXPECT_EQ(d[0].rfind(c.expected, 0), 0u) << d[0];
  }
}

// The record of a bootstrap run of 8 replications with `words` added to its command line, as a
// run writes it: a setting the record names under another key than the one compared would
// slip through a resume unnoticed.
RunRecord record_of(const std::vector<const char*>& words) {
  std::vector<const char*> argv = {"earndecomp", "-bootstrap", "1", "-iter", "8"};
  argv.insert(argv.end(), words.begin(), words.end());
  RunSettings s;
  handle_run_arguments(static_cast<int>(argv.size()), argv.data(), s);
  const RecordFile run("unused.json", s, {argv.begin(), argv.end()}, {});
  return run.record();
}

TEST(Resume, EverySettingThatShapesTheEstimatesIsComparedBothWays) {
  struct Case {
    std::vector<const char*> recorded;
    std::vector<const char*> now;
    const char* named;
  };
  const std::vector<const char*> replicates = {"-weights", "20", "-repweights", "21:8"};
  const auto with = [](std::vector<const char*> words, std::initializer_list<const char*> more) {
    words.insert(words.end(), more);
    return words;
  };
  const Case cases[] = {
      {{}, {"-order", "2"}, "order of the chain (-order): "},
      {{}, {"-detail", "1"}, "detailed decomposition (-detail): "},
      {{"-cluster", "21"}, {"-cluster", "22"}, "cluster column (-cluster): "},
      {{"-cluster", "21", "-strata", "22"},
       {"-cluster", "21", "-strata", "23"},
       "stratum column (-strata): "},
      {{}, {"-cluster", "21"}, "cluster column (-cluster): "},
      {with(replicates, {"-repvariance", "sdr"}),
       {"-weights", "20", "-repweights", "22:8", "-repvariance", "sdr"},
       "replicate weights (-repweights): "},
      {with(replicates, {"-repvariance", "sdr"}), with(replicates, {"-repvariance", "jk1"}),
       "replicate variance formula (-repvariance): "},
      {with(replicates, {"-repvariance", "fay:0.5"}),
       with(replicates, {"-repvariance", "fay:0.25"}),
       "replicate variance formula (-repvariance): "},
      {{}, {"-integrate", "1"}, "integrated PIT values (-integrate): "},
      {{}, {"-basecentring", "1"}, "base-year centring of the counterfactuals (-basecentring): "},
  };
  for (const Case& c : cases) {
    const RunRecord before = record_of(c.recorded);
    const RunRecord after = record_of(c.now);
    ASSERT_TRUE(resume_differences(before, record_of(c.recorded)).empty()) << c.named;
    for (const auto& [from, to] : {std::pair(&before, &after), std::pair(&after, &before)}) {
      const std::vector<std::string> d = resume_differences(*from, *to);
      ASSERT_EQ(d.size(), 1u) << c.named;
      EXPECT_EQ(d[0].rfind(c.named, 0), 0u) << d[0];
    }
  }
}

// The bootstrap files of a resumed run: only the file whose counted rows are the bytes the
// writer wrote is kept; every other file is refused by name.
class BootstrapFilesOnResume : public ::testing::Test {
 protected:
  void SetUp() override {
    s.start_year = 1991;
    s.end_year = 1991;
    s.bootstrap = true;
    s.iterations = 8;
    for (int r = 0; r < 5; ++r)
      rows.push_back({1991, 214.848763196078 + r, 2.5, -1e-7, 3, 21.4848763196078});
    RecordYear& year = recorded.years[1991];
    year.has_bootstrap = true;
    year.replications = 4;
    year.bootstrap_sha256 = bootstrap_file_sha256(rows, 4);
  }
  std::string written(std::size_t count) const {
    Matrix m(static_cast<int>(count), 6);
    for (std::size_t r = 0; r < count; ++r) std::copy(rows[r].begin(), rows[r].end(), m.row(r));
    return SaveData::Format(m, m.rows(), 6);
  }
  // Resumes with `text` as the file (none when null); the kept count, or the error's message.
  std::string resume(const std::optional<std::string>& text, std::string* notes = nullptr) {
    if (text) std::ofstream(file) << *text;
    const auto file_of = [this](int) { return file; };
    try {
      std::vector<std::vector<ResultRow>> on_file = replications_on_file(s, file_of);
      std::ostringstream said;
      const std::vector<int> kept = keep_recorded_replications(recorded, s, on_file, file_of, said);
      if (notes != nullptr) *notes = said.str();
      EXPECT_EQ(on_file[0].size(), static_cast<std::size_t>(kept[0]));
      return "kept " + std::to_string(kept[0]);
    } catch (const InputError& e) {
      return e.message();
    }
  }
  static std::string replaced(std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  }

  TemporaryFolder folder{"earndecomp-resume"};
  const std::string file = (folder / "intermediate_file_bootstrap1991.txt").string();
  RunSettings s;
  std::vector<ResultRow> rows;
  RunRecord recorded;
};

TEST_F(BootstrapFilesOnResume, OnlyTheCountedFileIsKept) {
  std::string notes;
  EXPECT_EQ(resume(written(4)), "kept 4");
  // Stopped between the file and the record: the uncounted row is run again.
  EXPECT_EQ(resume(written(5), &notes), "kept 4");
  EXPECT_NE(notes.find("replications 5 to 5 are run again"), std::string::npos) << notes;

  const std::string whole = written(4);
  const std::string not_counted = file + ": not the bootstrap file the run record counts";
  const std::string not_laid_out = file + ": not laid out as this program writes";
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::string expected;
  };
  const Case cases[] = {
      // The file ends in "...\t2": the last number is cut to its first digit.
      {"the last number cut short", whole.substr(0, whole.size() - 17), not_laid_out},
      {"the last number cut, its line mended", replaced(whole, "217.848763196078", "2"),
       not_counted + ": its first 4 replications have SHA-256"},
      {"an edited value", replaced(whole, "215.848763196078", "215.848763196079"), not_counted},
      {"nan written into a row", replaced(whole, "2.5", "nan"), not_counted},
      {"rows of another run",
       replaced(replaced(whole, "214.848763196078", "1"), "215.848763196078", "2"), not_counted},
      {"a number written in another form", replaced(whole, "2.5", "2.50"), not_laid_out},
      {"a space for a tab", replaced(whole, "\t2.5", " 2.5"), file},
      {"a file of another year", replaced(whole, "1991", "1992"), file + ": not a bootstrap file"},
      {"fewer rows than counted", written(3),
       not_counted + ": it holds 3 replications, the record counts 4"},
      {"no file", std::nullopt,
       file + ": missing; the run record counts 4 replications of 1991 in it"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(file);
    const std::string said = resume(c.text);
    EXPECT_EQ(said.rfind(c.expected, 0), 0u) << c.what << ": " << said;
  }
}

// A record's whole numbers are read only within range, and the record only from a regular file.
TEST(RunRecordOnResume, NumbersOutOfRangeAndFilesThatAreNoRecordAreRefusedByName) {
  TemporaryFolder folder("earndecomp-record");
  const std::string path = (folder / "run_2.json").string();
  const std::string start = R"({"format": "earndecomp-run-record", )";
  struct Case {
    std::string body;
    std::string expected;
  };
  const Case cases[] = {
      {R"("years": [{"year": 1991, "bootstrap": {"flagged_replications": 1099511627776}}]})",
       path + ": years[0].bootstrap.flagged_replications is 1099511627776, not a count from 0 to "
              "2147483647"},
      {R"("years": [{"year": 1991, "bootstrap": {"replications": 4294967297}}]})",
       path + ": years[0].bootstrap.replications is 4294967297"},
      {R"("years": [{"year": 4294969272}]})",
       path + ": years[0].year is 4294969272, not a year from 1000 to 9999"},
      {R"("inputs": [{"year": 4294969272, "path": "t"}]})",
       path + ": inputs[0].year is 4294969272"},
      {R"("years": [{"year": 1991, "bootstrap": {"singular": -1}}]})",
       path + ": years[0].bootstrap.singular is -1"},
      {R"("years": [{"year": 1991, "bootstrap": {"outcomes": {"strong": 1.5}}}]})",
       path + ": years[0].bootstrap.outcomes.strong is not a whole number"},
      {R"("settings": {"seed": 1e400}})", path + ": not a whole run record"},
  };
  for (const Case& c : cases) {
    std::ofstream(path) << start << c.body;
    try {
      read_run_record(path);
      ADD_FAILURE() << c.body << " was accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.message().rfind(c.expected, 0), 0u) << e.message();
    }
  }
  std::filesystem::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  try {
    read_run_record(path);  // returns at once: a FIFO is not waited on
    ADD_FAILURE() << "a FIFO was read as a record";
  } catch (const InputError& e) {
    EXPECT_EQ(e.message(), path + ": is a FIFO, not a regular file");
  }
}

}  // namespace
