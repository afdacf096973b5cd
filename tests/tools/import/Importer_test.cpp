#include "Importer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>

#include "ExtractWriter.h"
#include "Mapping.h"
#include "data/InputError.h"
#include "foundation/Sha256.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace importer {
namespace {

namespace fs = std::filesystem;
// The extracts of these tests hold a few rows, too few for the estimator's wage regression: its
// table check would refuse the tables, which is not what these tests are about.
constexpr ImportOptions kKeepRefused{true};
using import_test::CsvStyle;
using import_test::Extract;

const std::string kExample = EARNDECOMP_SOURCE_DIR "/docs/examples/cps-asec.toml";

// A made-up extract in the variables of the shipped example mapping. The comment after each
// row says what the mapping makes of it.
Extract small_extract() {
  Extract e;
  e.names = {"YEAR",   "SEX",      "AGE",        "EDUC",    "RACE",   "MARST", "NCHLT5",
             "REGION", "WKSWORK1", "UHRSWORKLY", "INCWAGE", "ASECWT", "METRO"};
  e.rows = {
      {"1990", "1", "30", "73", "100", "1", "0", "11", "52", "40", "41600", "1500.25",
       "1"},                                                                                // kept
      {"1990", "2", "45", "111", "200", "4", "5", "22", "26", "20", "9999", "900.5", "2"},  // kept
      {"1990", "2", "70", "111", "200", "4", "2", "22", "26", "20", "9999", "900.5", "2"},  // age
      {"1990", "1", "20", "81", "100", "6", "0", "31", "0", "999", "0", "1200",
       "0"},  // not working
      {"1990", "1", "20", "81", "100", "6", "0", "31", "10", "20", "0", "1200",
       "0"},  // no earnings
      {"1990", "1", "20", "81", "100", "6", "0", "31", "10", "20", "99999998", "1200", "0"},
      {"1990", "1", "50", "125", "100", "3", "1", "41", "0", "999", "99999999", "800",
       "4"},                                                                               // kept
      {"1990", "1", "40", "73", "100", "1", "0", "11", "52", "40", "50000", "1000", "9"},  // METRO
      {"1990", "1", "40", "74", "100", "1", "0", "11", "52", "40", "50000", "1000", "1"},  // EDUC
      {"1990", "1", "40", "73", "100", "1", "0", "11", "52", "40", "50000", "", "1"},      // weight
      {"1990", "1", "40", "73", "100", "1", "0", "11", "52", "40", "50000", "0", "1"},     // weight
      {"1990", "3", "40", "73", "100", "1", "0", "11", "52", "40", "50000", "1000", "1"},  // SEX
      {"1990", "1", "64", "10", "830", "2", "0", "12", "52", "60", "70000", "2000.5", "3"},  // kept
      {"1991", "2", "16", "2", "651", "6", "0", "42", "12", "35", "4200", "700", "1"},       // kept
  };
  return e;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class ImportTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("import-test");
    dir_ = folder_->path();
  }

  // Imports `input` with `mapping` into a new folder; returns that folder.
  fs::path import(const Mapping& mapping, const fs::path& input, const std::string& name = "out") {
    const fs::path out = dir_ / name;
    out_.str("");
    warnings_.str("");
    run_import(mapping, input.string(), out.string(), out_, warnings_, kKeepRefused);
    return out;
  }

  fs::path write_csv(const Extract& e, CsvStyle style = {}, const std::string& name = "x.csv") {
    import_test::write_text((dir_ / name).string(), import_test::csv_text(e, style));
    return dir_ / name;
  }

  std::optional<TemporaryFolder> folder_;
  fs::path dir_;
  std::ostringstream out_;
  std::ostringstream warnings_;
};

TEST_F(ImportTest, RecodesFiltersDropsAndDerivesAsTheMappingSays) {
  const fs::path out = import(read_mapping(kExample), write_csv(small_extract()));
  // Men 1990: the row number, schooling 12/13/18/10 from EDUC, 999 hours of a non-worker as 0,
  // a non-worker's wage 0, experience age - schooling - 6 capped at 45, NCHLT5 capped at 3.
  EXPECT_EQ(
      read_file(out / "data_1990_males_2020_MR_1.txt"),
      "4\t21\n"
      "1990\t1\t1\t1\t30\t12\t0\t0\t0\t52\t40\t41600\t20\t0\t2\t1\t1\t1\t0\t12\t1500.25\t\n"
      "1990\t1\t2\t6\t20\t13\t0\t0\t0\t0\t0\t0\t0\t0\t3\t3\t0\t0\t0\t1\t1200\t\n"
      "1990\t1\t3\t5\t50\t18\t1\t0\t0\t0\t0\t0\t0\t0\t6\t4\t0\t0\t0\t26\t800\t\n"
      "1990\t1\t4\t4\t64\t10\t0\t0\t0\t52\t60\t70000\t22.435897435897434\t0\t1\t1\t1\t1\t1\t45"
      "\t2000.5\t\n");
  EXPECT_EQ(read_file(out / "data_1990_females_2020_MR_1.txt"),
            "1\t21\n"
            "1990\t2\t1\t3\t45\t16\t3\t0\t0\t26\t20\t9999\t19.228846153846153\t0\t5\t2\t1\t0\t1\t23"
            "\t900.5\t\n");
  // Experience of a 16-year-old with 10 years of schooling is 0, not -0.
  EXPECT_EQ(
      read_file(out / "data_1991_females_2020_MR_1.txt"),
      "1\t21\n1991\t2\t1\t1\t16\t10\t0\t0\t0\t12\t35\t4200\t10\t0\t1\t4\t1\t0\t1\t0\t700\t\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4);  // + metadata

  const std::string summary = out_.str();
  EXPECT_NE(summary.find("rows without a usable year or gender: 1 (SEX not recoded: 1)\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("1990 men: 10 read, 4 kept, 6 dropped (EDUC not recoded: 1, INCWAGE "
                         "missing: 1, METRO missing: 1, ASECWT missing: 1, ASECWT not positive: 1, "
                         "works without positive earnings: 1); 50.0% working, K 31, M 1\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("1990 women: 2 read, 1 kept, 1 dropped (AGE outside 16..64: 1); 100.0% "
                         "working, K 5, M 2\n"),
            std::string::npos)
      << summary;
  EXPECT_NE(
      summary.find(
          "  mpiexec -n 4 earndecomp -d " + (dir_ / "out").string() +
          "/ -gender 2 -startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1 -weights 20\n"),
      std::string::npos)
      << summary;

  const std::string warnings = warnings_.str();
  EXPECT_NE(warnings.find("warning: 1991 women: the estimator would refuse the table: "),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find(", column 15 code 2, column 15 code 3 never occurs among the selected "
                          "rows (column 9 > 0 and column 10 > 0); its indicator would be zero in "
                          "every row and the wage regression singular\n"),
            std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("warning: women: M (the largest region code among the working rows) "
                          "differs between years: M 2 in 1990; M 4 in 1991;"),
            std::string::npos)
      << warnings;
  // Each reason drops 1 of the 10 rows of 1990's men, more than 5%; the keep filter that drops
  // 1 of the 2 women is left out, since it drops by design.
  EXPECT_NE(warnings.find("warning: 1990 men: \"EDUC not recoded\" drops 1 of the 10 rows read "
                          "(10.0%, more than 5%); check the variable's codes in the mapping\n"),
            std::string::npos)
      << warnings;
  EXPECT_EQ(warnings.find("AGE outside"), std::string::npos) << warnings;
  EXPECT_NE(summary.find("1990 men: 10 read, 4 kept, 6 dropped (EDUC not recoded: 1, INCWAGE "
                         "missing: 1, METRO missing: 1, ASECWT missing: 1, ASECWT not positive: 1, "
                         "works without positive earnings: 1); 50.0% working, K 31, M 1\n"
                         "  working rows: hourly wage median 20, 99th percentile 22.4359, maximum "
                         "22.4359; weekly hours median 40, 99th percentile 60, maximum 60\n"),
            std::string::npos)
      << summary;
}

TEST_F(ImportTest, CsvDialectsAndStatFilesGiveTheSameTables) {
  const Extract e = small_extract();
  const Mapping mapping = read_mapping(kExample);
  const fs::path reference = import(mapping, write_csv(e), "reference");

  std::vector<std::pair<std::string, fs::path>> inputs = {
      {"semicolons, quotes, CRLF", write_csv(e, {';', true, "\r\n"}, "semicolons.csv")},
      {"tabs", write_csv(e, {'\t', false, "\n"}, "tabs.tsv")},
  };
  for (const char* name : {"x.dta", "x.sav", "x.zsav", "x.sas7bdat"}) {
    import_test::write_stat_file((dir_ / name).string(), e);
    inputs.emplace_back(name, dir_ / name);
  }
  // The .zsav is the compressed SPSS layout (its magic "$FL3"), not the plain .sav under
  // another name, so its rows come through ReadStat's zlib reader.
  EXPECT_EQ(read_file(dir_ / "x.zsav").substr(0, 4), "$FL3");
  int k = 0;
  for (const auto& [what, input] : inputs) {
    const fs::path out = import(mapping, input, "out" + std::to_string(k++));
    for (const auto& table : fs::directory_iterator(reference)) {
      if (table.path().filename() == "import.json") continue;  // names the extract
      EXPECT_EQ(read_file(out / table.path().filename()), read_file(table.path()))
          << what << ": " << table.path().filename();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 4) << what;
  }
}

TEST_F(ImportTest, TaggedAndDeclaredMissingValuesOfStatFilesAreMissing) {
  // Stata's .a and an SPSS missing-value declaration drop the first row as INCWAGE missing, like
  // the 99999998 of the sixth.
  Extract tagged = small_extract();
  tagged.rows[0][10] = ".a";
  import_test::write_stat_file((dir_ / "x.dta").string(), tagged);
  Extract declared = small_extract();
  declared.declared_missing = {{"INCWAGE", 41600}};
  import_test::write_stat_file((dir_ / "x.sav").string(), declared);
  for (const char* name : {"x.dta", "x.sav"}) {
    import(read_mapping(kExample), dir_ / name, std::string("out_") + name);
    EXPECT_NE(out_.str().find("1990 men: 10 read, 3 kept, 7 dropped (EDUC not recoded: 1, INCWAGE "
                              "missing: 2,"),
              std::string::npos)
        << name << ": " << out_.str();
  }
}

TEST_F(ImportTest, PriceIndexExpressesEarningsAndWagesInTheBaseYearsPrices) {
  std::string text = read_file(kExample);
  Mapping latest = parse_mapping(text + "\n[deflate]\n1990 = 50\n1991 = 100\n", "m.toml");
  Mapping first =
      parse_mapping(text + "\n[deflate]\nbase = 1990\n1990 = 50\n1991 = 100\n", "m.toml");
  const fs::path input = write_csv(small_extract());
  const fs::path in_1991 = import(latest, input, "latest");
  const fs::path in_1990 = import(first, input, "first");
  EXPECT_EQ(read_file(in_1991 / "data_1991_females_2020_MR_1.txt"),
            read_file(in_1990 / "data_1991_females_2020_MR_1.txt")
                .replace(read_file(in_1990 / "data_1991_females_2020_MR_1.txt").find("2100\t5"), 6,
                         "4200\t10"));
  const std::string men = read_file(in_1991 / "data_1990_males_2020_MR_1.txt");
  EXPECT_NE(men.find("\t52\t40\t83200\t40\t"), std::string::npos) << men;  // x 100 / 50
  EXPECT_NE(read_file(in_1990 / "data_1991_females_2020_MR_1.txt").find("\t12\t35\t2100\t5\t"),
            std::string::npos);

  // A year without an index is an error naming the year.
  Mapping partial = parse_mapping(text + "\n[deflate]\n1990 = 50\n", "m.toml");
  try {
    import(partial, input, "partial");
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_NE(e.message().find("line 15: variable YEAR (source.year): value \"1991\" gives year "
                               "1991, which has no price index in [deflate] of m.toml"),
              std::string::npos)
        << e.message();
  }
  EXPECT_FALSE(fs::exists(dir_ / "partial"));
}

TEST_F(ImportTest, WithoutAWeightTheTablesHaveTwentyColumnsAndTheCommandNoWeights) {
  std::string text = read_file(kExample);
  text.erase(text.find("weight "));
  const fs::path out = import(parse_mapping(text, "m.toml"), write_csv(small_extract()));
  const std::string women = read_file(out / "data_1990_females_2020_MR_1.txt");
  EXPECT_EQ(women.substr(0, women.find('\n', 5) + 1),
            "1\t20\n1990\t2\t1\t3\t45\t16\t3\t0\t0\t26\t20\t9999\t19.228846153846153\t0\t5\t2\t1\t0"
            "\t1\t23\t\n");
  EXPECT_NE(out_.str().find("-startyear 1991 -endyear 1991 -baseyear 1990 -integrate 1\n"),
            std::string::npos);
  EXPECT_EQ(out_.str().find("-weights"), std::string::npos);
}

// Every fault of the extract names the file, the line and the variable, and nothing is written.
struct BadExtract {
  const char* name;
  int row;    // the row of small_extract() to change (its line is row + 2)
  int field;  // the field to replace, or -1 to append one, -2 to drop the last
  const char* value;
  std::string message;  // after "<file>: "
  friend void PrintTo(const BadExtract& c, std::ostream* os) { *os << c.name; }
};

class ExtractError : public ImportTest, public testing::WithParamInterface<BadExtract> {};

TEST_P(ExtractError, NamesFileLineAndVariableAndWritesNothing) {
  const BadExtract& c = GetParam();
  Extract e = small_extract();
  std::vector<std::string>& row = e.rows[c.row];
  if (c.field == -1) {
    row.push_back(c.value);
  } else if (c.field == -2) {
    row.pop_back();
  } else {
    row[c.field] = c.value;
  }
  const fs::path input = write_csv(e);
  try {
    import(read_mapping(kExample), input);
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), input.string() + ": " + c.message);
  }
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractError,
    testing::Values(
        BadExtract{"too_few_fields", 3, -2, "",
                   "line 5: 12 fields where the header names 13 variables; variable METRO (field "
                   "13) has no value"},
        BadExtract{"too_many_fields", 0, -1, "7",
                   "line 2: 14 fields where the header names 13 variables; field 14 follows the "
                   "last variable, METRO"},
        BadExtract{"not_a_number", 1, 10, "n/a",
                   "line 3: variable INCWAGE (columns.earnings): \"n/a\" is not a number; list "
                   "such a code under missing, e.g. missing = [\"n/a\"]"},
        BadExtract{"hours_code", 0, 9, "998",
                   "line 2: variable UHRSWORKLY (columns.weekly_hours): value \"998\" gives weekly "
                   "hours 998; column 10: weekly hours must be from 0 to 168; map such codes with "
                   "recode, missing or cap, or drop "
                   "them with [source] keep"},
        BadExtract{"weeks", 12, 8, "53",
                   "line 14: variable WKSWORK1 (columns.weeks): value \"53\" gives weeks 53; "
                   "column 9: weeks worked must be from 0 to 52; map such codes with recode, "
                   "missing or cap, or drop them with "
                   "[source] keep"},
        BadExtract{"year", 13, 0, "91",
                   "line 15: variable YEAR (source.year): value \"91\" gives year 91, outside the "
                   "whole numbers 1000..9999; map such codes with recode, missing or cap, or drop "
                   "them with [source] keep"},
        BadExtract{"control_bytes", 2, 2, "4\x1b[2J",
                   "line 4: variable AGE (source.keep.AGE): \"4\\x1b[2J\" is not a number; list "
                   "such a code under missing of a role that reads AGE, e.g. { var = \"AGE\", "
                   "missing = [\"4\\x1b[2J\"] }"},
        BadExtract{"stray_quote", 4, 3, "8\"1",
                   "line 6: malformed CSV: error parsing data while strict checking enabled (a "
                   "quote inside an unquoted field, or text after a closing quote)"}),
    case_name);

TEST_F(ImportTest, AmountsThatLeaveTheDoubleRangeAreErrors) {
  // Finite inputs whose arithmetic leaves the double range: tiny weeks and hours give an
  // infinite wage, a large deflation factor infinite earnings. Each names file, line, variable.
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> fields;  // of row 0, line 2
    const char* deflate;
    std::string message;
  };
  const std::string text = read_file(kExample);
  for (const Case& c :
       {Case{"tiny hours",
             {{8, "1e-200"}, {9, "1e-200"}},
             "",
             "line 2: variable INCWAGE (columns.earnings): value \"41600\" gives hourly wage inf = "
             "earnings 41600 / (weeks 1e-200 x weekly hours 1e-200), not a finite positive number "
             "(the estimator's rule: the hourly wage, read where column 16 is positive, must be "
             "finite and not negative)"},
        Case{
            "deflated earnings",
            {{10, "1e300"}},
            "\n[deflate]\n1990 = 1e-10\n1991 = 1\n",
            "line 2: variable INCWAGE (columns.earnings): value \"1e300\" gives earnings inf after "
            "deflation by 1e+10 (m.toml); a working row needs finite positive earnings"}}) {
    Extract e = small_extract();
    for (const auto& [field, value] : c.fields) e.rows[0][field] = value;
    const fs::path input = write_csv(e);
    try {
      import(parse_mapping(text + c.deflate, "m.toml"), input);
      FAIL() << c.what << ": no error";
    } catch (const InputError& error) {
      EXPECT_EQ(error.message(), input.string() + ": " + c.message) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out")) << c.what;
  }
}

TEST_F(ImportTest, KeepFiltersHonourTheVariablesMissingCodes) {
  // AGE's missing codes (given to the age role) drop a row at the keep filter like an empty
  // field: a text code "NA" is not read as a number, a numeric code is not compared with the range.
  std::string text = read_file(kExample);
  text.replace(text.find("{ var = \"AGE\" }"), 15, "{ var = \"AGE\", missing = [\"NA\", 64] }");
  Extract e = small_extract();
  e.rows[0][2] = "NA";
  e.rows[12][2] = "64";
  import(parse_mapping(text, "m.toml"), write_csv(e));
  EXPECT_NE(out_.str().find("1990 men: 10 read, 2 kept, 8 dropped (AGE outside 16..64: 2,"),
            std::string::npos)
      << out_.str();
}

TEST_F(ImportTest, CsvFaultsNameTheLineTheyBeganOn) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  const std::string header = import_test::csv_text(small_extract());
  const std::string head = header.substr(0, header.find('\n', header.find('\n') + 1) + 1);
  Extract short_row = small_extract();
  short_row.rows[3].pop_back();
  for (const Case& c : {
           // A stray quote early in a large file: the read stops once the field passes the
           // bound, naming the line the quote opened on, not the end of the file.
           Case{"stray quote", head + "\"1990,1,30\n" + std::string(1100000, '7') + "\n",
                "line 3: a quoted field runs beyond 1048576 bytes: the quote opened on this line "
                "is not closed (a stray quote?)"},
           Case{"long field", head + std::string(3000000, '7') + "\n",
                "line 3: a field is longer than 1048576 bytes"},
           // CR-only line ends are line ends.
           Case{"CR only", import_test::csv_text(short_row, {',', false, "\r"}),
                "line 5: 12 fields where the header names 13 variables; variable METRO (field "
                "13) has no value"},
       }) {
    import_test::write_text((dir_ / "x.csv").string(), c.text);
    try {
      import(read_mapping(kExample), dir_ / "x.csv");
      FAIL() << c.what << ": no error";
    } catch (const InputError& error) {
      EXPECT_EQ(error.message(), (dir_ / "x.csv").string() + ": " + c.message) << c.what;
    }
  }
}

TEST_F(ImportTest, TheSummaryGivesTheWageSpreadAndWarnsOnUnrecodedCodes) {
  // A missing code typed one digit short leaves 99999998 as earnings: the summary shows the
  // spread and warns on the repeated top value and on wages far above the median.
  std::string text = read_file(kExample);
  text.replace(text.find("missing = [99999998]"), 20, "missing = [9999998]");
  Extract e = small_extract();
  for (int k = 0; k < 10; ++k) e.rows.push_back(e.rows[0]);
  for (int k = 0; k < 3; ++k) {
    e.rows.push_back(e.rows[0]);
    e.rows.back()[10] = "99999998";
  }
  import(parse_mapping(text, "m.toml"), write_csv(e));
  EXPECT_NE(out_.str().find("\n  working rows: hourly wage median 20, 99th percentile 500000, "
                            "maximum 500000; weekly hours median 40, 99th percentile 60, maximum "
                            "60\n"),
            std::string::npos)
      << out_.str();
  const std::string warnings = warnings_.str();
  EXPECT_NE(
      warnings.find("warning: 1990 men: earnings (INCWAGE) 99999998 is the largest value and 4 "
                    "of the 16 working rows hold it; a value repeated at the top of a range "
                    "is often a code for \"not known\": recode it or list it under missing "
                    "if it is one\n"),
      std::string::npos)
      << warnings;
  EXPECT_NE(warnings.find("warning: 1990 men: 4 of the 16 working rows have an hourly wage above "
                          "100 times the median (20), up to 500000; an unrecoded missing code in "
                          "earnings, weeks or weekly hours gives such wages\n"),
            std::string::npos)
      << warnings;
}

TEST_F(ImportTest, TheMetadataSaysWhatTheTablesHold) {
  std::string text = read_file(kExample);
  const fs::path input = write_csv(small_extract());
  const fs::path out = import(
      parse_mapping(text + "\n[deflate]\nbase = 1990\n1990 = 50\n1991 = 100\n", "m.toml"), input);
  const nlohmann::json m = nlohmann::json::parse(read_file(out / "import.json"));
  EXPECT_EQ(m["format"], "earndecomp-import");
  EXPECT_EQ(m["extract"]["file"], input.string());
  EXPECT_EQ(m["extract"]["sha256"], sha256_hex(read_file(input)));
  EXPECT_EQ(m["mapping"]["sha256"],
            sha256_hex(text + "\n[deflate]\nbase = 1990\n1990 = 50\n1991 = 100\n"));
  EXPECT_EQ(m["roles"]["weekly_hours"],
            nlohmann::json({{"column", 10}, {"variable", "UHRSWORKLY"}}));
  EXPECT_EQ(m["roles"]["hourly_wage"]["derived_from"], "earnings");
  EXPECT_EQ(m["weight"], nlohmann::json({{"variable", "ASECWT"}, {"column", 20}}));
  EXPECT_EQ(m["prices"]["base_year"], 1990);
  EXPECT_EQ(m["prices"]["index"]["1991"], 100.0);
  EXPECT_EQ(m["rows"]["kept"], 6);
  EXPECT_EQ(m["rows"]["dropped"], 7);
  EXPECT_EQ(m["rows"]["without_year_or_gender"], 1);
  ASSERT_EQ(m["tables"].size(), 3u);
  for (const nlohmann::json& t : m["tables"]) {
    EXPECT_EQ(t["sha256"], sha256_hex(read_file(out / t["file"].get<std::string>())));
  }
  EXPECT_EQ(m["tables"][0]["dropped_by_reason"]["INCWAGE missing"], 1);
}

TEST_F(ImportTest, PathsThatAreNotUtf8AreWrittenIntoTheMetadataAsReplacementCharacters) {
  // A Latin-1 file name is a valid name: the import goes through, and import.json, which holds
  // text only, gives each byte that is not UTF-8 as U+FFFD.
  const fs::path input = write_csv(small_extract(), {}, "l\xe4nder.csv");
  const fs::path out = import(parse_mapping(read_file(kExample), "m\xe4.toml"), input);
  const nlohmann::json m = nlohmann::json::parse(read_file(out / "import.json"));
  EXPECT_EQ(m["extract"]["file"], (dir_ / "l\xef\xbf\xbdnder.csv").string());
  EXPECT_EQ(m["extract"]["sha256"], sha256_hex(read_file(input)));
  EXPECT_EQ(m["mapping"]["file"], "m\xef\xbf\xbd.toml");
}

TEST_F(ImportTest, DamagedStatFilesAreErrorsNeverCrashes) {
  // A hundred truncations and byte changes of each stat file either import or end in
  // an error naming the file; a damaged variable name is named by its index.
  Extract e = small_extract();
  std::mt19937 random(5489);
  for (const char* name : {"x.dta", "x.sav", "x.zsav", "x.sas7bdat"}) {
    const std::string path = (dir_ / name).string();
    import_test::write_stat_file(path, e);
    const std::string bytes = read_file(path);
    std::vector<std::string> variants;
    const std::size_t step = std::max<std::size_t>(1, bytes.size() / 120);
    for (std::size_t n = 0; n < bytes.size(); n += step) variants.push_back(bytes.substr(0, n));
    for (int k = 0; k < 120; ++k) {
      std::string changed = bytes;
      changed[random() % changed.size()] = static_cast<char>(random() % 256);
      variants.push_back(changed);
    }
    const std::string damaged = (dir_ / (std::string("damaged_") + name)).string();
    int k = 0;
    for (const std::string& v : variants) {
      import_test::write_text(damaged, v);
      try {
        import(read_mapping(kExample), damaged, "out" + std::to_string(k++));
      } catch (const InputError& error) {
        EXPECT_EQ(error.message().rfind(damaged, 0), 0u) << error.message();
      }
    }

    // The first YEAR nulled, the first AGE begun with a lead byte that no continuation byte
    // follows. ReadStat's SPSS reader decodes names itself and hands over an empty name for
    // bytes it cannot decode; the Stata and SAS readers pass the bytes on as they are, and
    // the importer's own check refuses them.
    const bool spss = std::string(name).ends_with("sav");
    struct NameFault {
      const char* what;
      std::string from;
      std::string to;
      std::string fault;
    };
    for (const NameFault& f :
         {NameFault{"null", "YEAR", std::string(4, '\0'), "variable 1 has no name"},
          NameFault{"not UTF-8", "AGE", "\xc3(E",
                    spss ? "variable 3 has no name"
                         : "variable 3 has a name that is not readable text (not valid UTF-8)"}}) {
      std::string changed = bytes;
      const std::size_t at = changed.find(f.from);
      ASSERT_NE(at, std::string::npos) << name << ": " << f.what;
      changed.replace(at, f.from.size(), f.to);
      import_test::write_text(damaged, changed);
      try {
        import(read_mapping(kExample), damaged, f.what);
        FAIL() << name << ": " << f.what << ": no error";
      } catch (const InputError& error) {
        EXPECT_EQ(error.message(), damaged + ": " + f.fault +
                                       "; the file is damaged or was written with another "
                                       "character set")
            << name << ": " << f.what;
      }
      EXPECT_FALSE(fs::exists(dir_ / f.what)) << name << ": " << f.what;
    }
  }
}

TEST_F(ImportTest, LinesAreCountedAsAnEditorCountsThem) {
  // A quoted field may hold line breaks; the row after it is still named by its own line, in a
  // CRLF file with a blank line too.
  Extract e = small_extract();
  e.names.push_back("NOTE");
  for (auto& row : e.rows) row.push_back("\"\"");
  e.rows[1].back() = "\"two\r\nlines\"";
  e.rows[3].pop_back();
  std::string text = import_test::csv_text(e, {',', false, "\r\n"});
  text.insert(text.find("1990,1,20"), "\r\n");
  import_test::write_text((dir_ / "x.csv").string(), text);
  try {
    import(read_mapping(kExample), dir_ / "x.csv");
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), (dir_ / "x.csv").string() +
                                   ": line 7: 13 fields where the header names 14 variables; "
                                   "variable NOTE (field 14) has no value");
  }
}

TEST_F(ImportTest, AYearAndGenderWithoutAKeptRowGetsNoTable) {
  Extract e = small_extract();
  e.rows[13][2] = "70";  // the one woman of 1991, now outside the age range
  const fs::path out = import(read_mapping(kExample), write_csv(e));
  EXPECT_FALSE(fs::exists(out / "data_1991_females_2020_MR_1.txt"));
  EXPECT_NE(
      warnings_.str().find("warning: 1991 women: every row is dropped; no table is written\n"),
      std::string::npos)
      << warnings_.str();
  EXPECT_NE(out_.str().find("wrote 2 tables"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("-gender 2 -startyear 1990 -endyear 1990 -baseyear 1990 -integrate 1"),
            std::string::npos)
      << out_.str();
}

TEST_F(ImportTest, AFailureWhileWritingLeavesTheOldSetWhole) {
  // The set is replaced as a whole: when a table cannot be written (here the file size limit
  // stops it, as a full disk would), the earlier import's tables and metadata stay as they were
  // and nothing of the new set is left beside them.
  const fs::path out = import(read_mapping(kExample), write_csv(small_extract()));
  std::map<std::string, std::string> before;
  for (const auto& f : fs::directory_iterator(out)) before[f.path().filename()] = read_file(f);
  Extract more = small_extract();
  for (int k = 0; k < 200; ++k) more.rows.push_back(more.rows[0]);
  const fs::path input = write_csv(more, {}, "more.csv");
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  rlimit limit = old_limit;
  limit.rlim_cur = 4000;
  setrlimit(RLIMIT_FSIZE, &limit);
  std::string message;
  try {
    import(read_mapping(kExample), input);
  } catch (const InputError& error) {
    message = error.message();
  }
  setrlimit(RLIMIT_FSIZE, &old_limit);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_NE(message.find("File too large"), std::string::npos) << message;
  std::map<std::string, std::string> after;
  for (const auto& f : fs::directory_iterator(out)) after[f.path().filename()] = read_file(f);
  EXPECT_EQ(after, before);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 3);
}

TEST_F(ImportTest, TheOutputFolderHoldsOneImportsFilesOnly) {
  // An earlier import's table of a year the new one lacks goes with the old set.
  Extract with_1991 = small_extract();
  const fs::path out = import(read_mapping(kExample), write_csv(with_1991));
  EXPECT_TRUE(fs::exists(out / "data_1991_females_2020_MR_1.txt"));
  Extract only_1990 = small_extract();
  only_1990.rows.pop_back();
  import(read_mapping(kExample), write_csv(only_1990, {}, "y.csv"));
  EXPECT_FALSE(fs::exists(out / "data_1991_females_2020_MR_1.txt"));
  EXPECT_NE(read_file(out / "import.json").find("y.csv"), std::string::npos);

  // A file no import wrote is a user's: the import refuses to replace the folder. So are
  // tables without the metadata that lists them (the generator's, or a copy).
  struct Case {
    const char* what;
    std::vector<std::string> files;
    std::string names;
  };
  for (const Case& c :
       {Case{"notes", {"notes.txt"}, "notes.txt; there is no import.json"},
        Case{"tables only",
             {"data_1990_males_2020_MR_1.txt", "data_1991_males_2020_MR_1.txt"},
             "data_1990_males_2020_MR_1.txt, data_1991_males_2020_MR_1.txt; there is no "
             "import.json"}}) {
    const fs::path folder = dir_ / c.what;
    fs::create_directories(folder);
    for (const std::string& f : c.files) import_test::write_text((folder / f).string(), "mine");
    try {
      import(read_mapping(kExample), dir_ / "x.csv", c.what);
      FAIL() << c.what << ": no error";
    } catch (const InputError& error) {
      EXPECT_EQ(error.message(), folder.string() + "/: holds files that no earlier import wrote (" +
                                     c.names +
                                     "); the import replaces the whole folder, so name a new or "
                                     "empty folder, or one that holds an earlier import only");
    }
    for (const std::string& f : c.files) EXPECT_EQ(read_file(folder / f), "mine") << c.what;
  }
  // Metadata of another kind (its format not a text) is no import's either: refused like a
  // user's file, not a failure of the importer.
  const fs::path other = dir_ / "other";
  fs::create_directories(other);
  import_test::write_text((other / "import.json").string(), R"({"format": 5, "tables": []})");
  try {
    import(read_mapping(kExample), dir_ / "x.csv", "other");
    FAIL() << "metadata of another kind: no error";
  } catch (const InputError& error) {
    EXPECT_NE(error.message().find("holds files that no earlier import wrote (import.json)"),
              std::string::npos)
        << error.message();
  }
  import_test::write_text((out / "notes.txt").string(), "mine");
  EXPECT_THROW(import(read_mapping(kExample), dir_ / "x.csv"), InputError);
  EXPECT_EQ(read_file(out / "notes.txt"), "mine");
}

TEST_F(ImportTest, FoldersOfKilledImportsAreRemovedAndLiveOnesKept) {
  // A killed import leaves its sibling folder (".out.earndecomp-import.<pid>") with whole
  // tables in it; the next import removes those of processes that are gone, and no other.
  const pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);  // a process number that is free now
  const fs::path dead = dir_ / (".out.earndecomp-import." + std::to_string(child));
  const fs::path live = dir_ / (".out.earndecomp-import." + std::to_string(getppid()));
  for (const fs::path& p : {dead, live}) {
    fs::create_directories(p);
    import_test::write_text((p / "data_1990_males_2020_MR_1.txt").string(), "a whole table");
  }
  import(read_mapping(kExample), write_csv(small_extract()));
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
}

TEST_F(ImportTest, UnknownOrRepeatedVariablesAndUnclosedQuotesAreErrors) {
  Extract e = small_extract();
  e.names[12] = "metro";
  try {
    import(read_mapping(kExample), write_csv(e));
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), (dir_ / "x.csv").string() +
                                   ": line 1: no variable named \"METRO\" (" + kExample +
                                   ", columns.group); names differ in case: the extract has "
                                   "\"metro\"");
  }
  e = small_extract();
  e.names.push_back("METRO");
  for (auto& row : e.rows) row.push_back("1");
  try {
    import(read_mapping(kExample), write_csv(e));
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), (dir_ / "x.csv").string() + ": line 1: variable \"METRO\" (" +
                                   kExample +
                                   ", columns.group) is named twice, by fields 13 and 14");
  }
  import_test::write_text((dir_ / "open.csv").string(),
                          import_test::csv_text(small_extract()) + "1990,\"1");
  try {
    import(read_mapping(kExample), dir_ / "open.csv");
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(), (dir_ / "open.csv").string() +
                                   ": line 16: malformed CSV: a quoted field is not closed before "
                                   "the end of the file");
  }
  EXPECT_FALSE(fs::exists(dir_ / "out"));
}

}  // namespace
}  // namespace importer
