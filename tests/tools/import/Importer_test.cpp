#include "Importer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "ExtractWriter.h"
#include "Mapping.h"
#include "data/InputError.h"
#include "support/CaseName.h"
#include "support/TemporaryFolder.h"

namespace importer {
namespace {

namespace fs = std::filesystem;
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
    run_import(mapping, input.string(), out.string(), out_, warnings_);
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
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3);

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
  EXPECT_NE(summary.find("  mpiexec -n 4 earndecomp -d " + (dir_ / "out").string() +
                         "/ -gender 2 -startyear 1990 -endyear 1991 -baseyear 1990 -weights 20\n"),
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
}

TEST_F(ImportTest, CsvDialectsAndStatFilesGiveTheSameTables) {
  const Extract e = small_extract();
  const Mapping mapping = read_mapping(kExample);
  const fs::path reference = import(mapping, write_csv(e), "reference");

  std::vector<std::pair<std::string, fs::path>> inputs = {
      {"semicolons, quotes, CRLF", write_csv(e, {';', true, "\r\n"}, "semicolons.csv")},
      {"tabs", write_csv(e, {'\t', false, "\n"}, "tabs.tsv")},
  };
  for (const char* name : {"x.dta", "x.sav", "x.sas7bdat"}) {
    import_test::write_stat_file((dir_ / name).string(), e);
    inputs.emplace_back(name, dir_ / name);
  }
  int k = 0;
  for (const auto& [what, input] : inputs) {
    const fs::path out = import(mapping, input, "out" + std::to_string(k++));
    for (const auto& table : fs::directory_iterator(reference)) {
      EXPECT_EQ(read_file(out / table.path().filename()), read_file(table.path()))
          << what << ": " << table.path().filename();
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 3) << what;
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
  EXPECT_NE(out_.str().find("-startyear 1990 -endyear 1991 -baseyear 1990\n"), std::string::npos);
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
                   "such a code under missing, e.g. missing = [\"4\\x1b[2J\"]"},
        BadExtract{"stray_quote", 4, 3, "8\"1",
                   "line 6: malformed CSV: error parsing data while strict checking enabled (a "
                   "quote inside an unquoted field, or text after a closing quote)"}),
    case_name);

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
  EXPECT_NE(out_.str().find("-gender 2 -startyear 1990 -endyear 1990 -baseyear 1990"),
            std::string::npos)
      << out_.str();
}

TEST_F(ImportTest, ATableThatCannotBeWrittenLeavesEveryOldTable) {
  // The tables are replaced as a set: when one cannot be written (here its name is taken by a
  // folder), the others keep their old contents and no temporary file is left behind.
  const fs::path out = dir_ / "out";
  fs::create_directories(out / "data_1991_females_2020_MR_1.txt");
  import_test::write_text((out / "data_1990_males_2020_MR_1.txt").string(), "old");
  try {
    import(read_mapping(kExample), write_csv(small_extract()));
    FAIL() << "no error";
  } catch (const InputError& error) {
    EXPECT_EQ(error.message(),
              (out / "data_1991_females_2020_MR_1.txt").string() + ": cannot be written");
  }
  EXPECT_EQ(read_file(out / "data_1990_males_2020_MR_1.txt"), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2);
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
