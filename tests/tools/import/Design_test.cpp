// The survey design's columns: cluster, stratum and replicate weights after the survey weight.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "ExtractWriter.h"
#include "Importer.h"
#include "Mapping.h"
#include "data/InputError.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace importer {
namespace {

namespace fs = std::filesystem;
// The extracts of these tests hold a few rows, too few for the estimator's wage regression: its
// table check would refuse the tables, which is not what these tests are about.
constexpr ImportOptions kKeepRefused{true};
using import_test::Extract;

// The macro and the path after it are adjacent string literals, which the compiler joins, so the
// macro has to expand to a quoted literal.
const std::string kExample = EARNDECOMP_SOURCE_DIR "/docs/examples/cps-asec.toml";

// Kept rows of 1990 and 1991 in the example mapping's variables, with a PSU, a stratum and three
// replicate weights whose columns are not in replicate order.
Extract design_extract() {
  Extract e;
  // The tests change cells by position, so these positions matter: PSU is field 13, STRAT 14, RW3
  // 15, RW1 16 and RW2 17. A name inserted before them would shift the cells that the tests
  // overwrite.
  e.names = {"YEAR",   "SEX",    "AGE",      "EDUC",       "RACE",    "MARST",
             "NCHLT5", "REGION", "WKSWORK1", "UHRSWORKLY", "INCWAGE", "ASECWT",
             "METRO",  "PSU",    "STRAT",    "RW3",        "RW1",     "RW2"};
  // Rows 0, 2 and 3 are the men of 1990, row 1 the woman of 1990 and row 4 the woman of 1991,
  // which makes three tables. Row 0 has a replicate weight of 0, which has to be kept as a value
  // and not treated as missing.
  e.rows = {
      {"1990", "1", "30", "73", "100", "1", "0", "11", "52", "40", "41600", "1500.25", "1", "101",
       "1", "1400.5", "1600", "0"},
      {"1990", "2", "45", "111", "200", "4", "5", "22", "26", "20", "9999", "900.5", "2", "101",
       "1", "850", "950", "1000"},
      {"1990", "1", "50", "125", "100", "3", "1", "41", "0", "999", "99999999", "800", "4", "102",
       "2", "750", "800", "900"},
      {"1990", "1", "64", "10", "830", "2", "0", "12", "52", "60", "70000", "2000.5", "3", "102",
       "2", "1900", "2100", "2000"},
      {"1991", "2", "16", "2", "651", "6", "0", "42", "12", "35", "4200", "700", "1", "7", "1",
       "690", "710", "700"},
  };
  return e;
}

// Reads in binary mode, so line ends reach the comparisons unchanged. A file that cannot be opened
// gives an empty string and no error here; the parser or the comparison that uses the text is then
// what fails.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Appended to the example mapping's text. The leading newline puts the table header on a line of
// its own even if the example does not end with one. TOML allows a table to be defined only once,
// so the example must not have a [design] table itself.
const std::string kDesign =
    "\n[design]\ncluster = \"PSU\"\nstratum = { var = \"STRAT\", missing = [9] }\n"
    "replicate_weights = { pattern = \"RW*\", missing = [\"NA\"] }\n";

// GoogleTest builds a new fixture for each test, so each one starts with an empty folder and no
// output folder from another test.
class DesignImport : public testing::Test {
 protected:
  // Writes the extract as CSV, imports it with the example mapping plus the given design text, and
  // returns the output folder. A second call in the same test overwrites x.csv and uses the same
  // output folder, so anything needed from the first run must be read before it.
  fs::path import(const std::string& design, const Extract& e) {
    import_test::write_text((folder_ / "x.csv").string(), import_test::csv_text(e));
    // Drops the summary of an earlier call, so out_ holds the text of the latest import only.
    out_.str("");
    // The mapping is parsed from memory; "m.toml" is just the name that error messages give for
    // it.
    run_import(parse_mapping(read_file(kExample) + design, "m.toml"), (folder_ / "x.csv").string(),
               (folder_ / "out").string(), out_, warnings_, kKeepRefused);
    return folder_ / "out";
  }

  TemporaryFolder folder_{"design-import-test"};
  std::ostringstream out_;
  std::ostringstream warnings_;
};

TEST_F(DesignImport, WritesClusterStratumAndReplicatesAfterTheWeightInReplicateOrder) {
  const fs::path out = import(kDesign, design_extract());
  const std::string men = read_file(out / "data_1990_males_2020_MR_1.txt");
  // The header line gives rows and columns: the three men of 1990, and columns 0 to 25, which
  // makes 26.
  EXPECT_EQ(men.substr(0, men.find('\n') + 1), "3\t26\n");
  // ... the weight (20), PSU (21), stratum (22), RW1, RW2, RW3 (23 to 25).
  const std::string first = men.substr(men.find('\n') + 1, men.find('\n', 5) - men.find('\n'));
  // The extract stores this row's replicates as RW3 = 1400.5, RW1 = 1600, RW2 = 0; the table must
  // have them as 1600, 0, 1400.5. The tab before the newline is part of the format.
  EXPECT_NE(first.find("\t1500.25\t101\t1\t1600\t0\t1400.5\t\n"), std::string::npos) << first;

  const nlohmann::json m = nlohmann::json::parse(read_file(out / "import.json"));
  EXPECT_EQ(m["columns"], 26);
  EXPECT_EQ(m["design"]["cluster"], nlohmann::json({{"variable", "PSU"}, {"column", 21}}));
  EXPECT_EQ(m["design"]["stratum"], nlohmann::json({{"variable", "STRAT"}, {"column", 22}}));
  EXPECT_EQ(m["design"]["replicate_weights"],
            nlohmann::json({{"first_column", 23},
                            {"last_column", 25},
                            {"count", 3},
                            {"named_by", "pattern RW*"},
                            {"variables", {"RW1", "RW2", "RW3"}}}));
  // 23:3 is the first column and the count, not a first and last column. F stands in the text as
  // it is, for the user to replace, as the summary explains.
  EXPECT_EQ(m["design"]["estimator_options"]["replicate_weights"],
            "-weights 20 -repweights 23:3 -repvariance F");
  EXPECT_EQ(m["design"]["estimator_options"]["cluster_bootstrap"],
            "-weights 20 -bootstrap 1 -cluster 21 -strata 22");

  const std::string summary = out_.str();
  EXPECT_NE(summary.find("wrote 3 tables of 26 columns into " + (folder_ / "out").string() +
                         "/ (survey weight in column 20, cluster PSU in 21, stratum STRAT in 22, 3 "
                         "replicate weights RW1..RW3 in 23..25)\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find(
                "standard errors from the survey's replicate weights:\n  mpiexec -n 4 "
                "earndecomp -d " +
                (folder_ / "out").string() +
                "/ -gender 1 -startyear 1990 -endyear 1990 -baseyear 1990 -integrate 1 -weights 20 "
                "-repweights 23:3 -repvariance F\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("(F is the variance formula the survey's documentation gives"),
            std::string::npos);
  // The printed bootstrap command must carry the same option text as cluster_bootstrap in
  // import.json.
  EXPECT_NE(
      summary.find("-baseyear 1990 -integrate 1 -weights 20 -bootstrap 1 -cluster 21 -strata 22\n"),
      std::string::npos);
}

TEST_F(DesignImport, MissingCodesDropTheRowAndOnlyMappedPartsTakeColumns) {
  // Each of the three 1990 men loses one design value, each in a different variable, so the
  // summary must count one drop per reason. The empty RW1 counts as missing although kDesign lists
  // only "NA" for the replicates.
  Extract e = design_extract();
  e.rows[0][14] = "9";   // the stratum's missing code
  e.rows[3][17] = "NA";  // RW2's
  e.rows[2][16] = "";    // RW1 empty
  fs::path out = import(kDesign, e);
  EXPECT_NE(out_.str().find("1990 men: 3 read, 0 kept, 3 dropped (STRAT missing: 1, RW1 missing: "
                            "1, RW2 missing: 1)"),
            std::string::npos)
      << out_.str();
  nlohmann::json m = nlohmann::json::parse(read_file(out / "import.json"));
  ASSERT_EQ(m["tables"].size(), 2u);  // the women's: every row of the 1990 men is dropped
  EXPECT_EQ(m["rows"]["dropped"], 3);

  // Replicates by range alone: they follow the weight directly.
  out = import("\n[design]\nreplicate_weights = { from = \"RW1\", to = \"RW3\" }\n",
               design_extract());
  m = nlohmann::json::parse(read_file(out / "import.json"));
  // Holds for a null entry and for an absent key alike, since [] on a non-const json object adds a
  // key it does not find as null.
  EXPECT_EQ(m["design"]["cluster"], nullptr);
  // With no cluster or stratum the replicates move up to columns 21 to 23, right after the weight
  // in 20, and the table has 24 columns instead of 26.
  EXPECT_EQ(m["design"]["replicate_weights"]["first_column"], 21);
  // Comparing the whole object also checks that no cluster_bootstrap entry is offered when no
  // cluster is mapped.
  EXPECT_EQ(m["design"]["estimator_options"],
            nlohmann::json({{"replicate_weights", "-weights 20 -repweights 21:3 -repvariance F"}}));
  EXPECT_EQ(m["columns"], 24);
}

// A design value the estimator's pre-flight would refuse, or a replicate weight the extract does
// not have, is an error naming the file, the line and the variable, and nothing is written.
struct BadDesign {
  // case_name turns this text into the test's name, "cluster code not whole" into
  // ClusterCodeNotWhole, so the names must still differ once spaces and punctuation are dropped.
  const char* name;
  std::string design;  // [design] entries
  int row;             // the row of design_extract() to change, or -1
  // Index into the extract's names, used with value only when row is not -1.
  int field;
  const char* value;
  std::string message;  // after "<file>: "
  friend void PrintTo(const BadDesign& c, std::ostream* os) { *os << c.name; }
};

// Adds the parameter through WithParamInterface because DesignImport already derives from
// testing::Test; TestWithParam would bring in that base a second time.
class DesignError : public DesignImport, public testing::WithParamInterface<BadDesign> {};

TEST_P(DesignError, NamesFileLineAndVariableAndWritesNothing) {
  const BadDesign& c = GetParam();
  Extract e = design_extract();
  if (c.row >= 0) e.rows[c.row][c.field] = c.value;
  try {
    import("\n[design]\n" + c.design, e);
    // FAIL returns from the test, so the folder check below runs only after an InputError was
    // caught. An exception of another type is not caught here and GoogleTest reports it as a
    // failure.
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), (folder_ / "x.csv").string() + ": " + c.message);
  }
  // The bad stratum is in the last row, after four good ones, so this also requires that the
  // output folder is not created while rows are still being read.
  EXPECT_FALSE(fs::exists(folder_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DesignError,
    testing::Values(
        BadDesign{"cluster code not whole", "cluster = \"PSU\"\n", 1, 13, "101.5",
                  "line 3: variable PSU (design.cluster): value \"101.5\" gives cluster code "
                  "101.5; column 21: a cluster code must be a whole number; map such codes with "
                  "recode, missing or cap, or drop them with [source] keep"},
        BadDesign{"stratum not a number", "stratum = \"STRAT\"\n", 4, 14, "x",
                  "line 6: variable STRAT (design.stratum): \"x\" is not a number; list such a "
                  "code under missing, e.g. missing = [\"x\"]"},
        BadDesign{"negative replicate weight",
                  "stratum = \"STRAT\"\nreplicate_weights = [\"RW1\", \"RW2\", \"RW3\"]\n", 3, 15,
                  "-1",
                  "line 5: variable RW3 (design.replicate_weights): value \"-1\" gives replicate "
                  "weight 3 -1; column 24: a replicate weight must be finite and not negative; "
                  "list such codes under missing, or drop the rows with [source] keep"},
        BadDesign{"range beyond the extract",
                  "replicate_weights = { from = \"RW1\", to = \"RW4\" }\n", -1, 0, "",
                  "line 1: no variable named \"RW4\" (m.toml, design.replicate_weights)"},
        BadDesign{"pattern matching nothing", "replicate_weights = { pattern = \"REPWTP*\" }\n", -1,
                  0, "",
                  "line 1: replicate weights \"REPWTP*\" (m.toml, design.replicate_weights): no "
                  "variable matches it"},
        BadDesign{"cluster variable absent", "cluster = \"SERIAL\"\n", -1, 0, "",
                  "line 1: no variable named \"SERIAL\" (m.toml, design.cluster)"}),
    case_name);

}  // namespace
}  // namespace importer
