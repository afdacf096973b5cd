/*
 * Checks how the report reads its numbers, first from tables parsed in memory and then from files
 * in a temporary folder. Parsed text starts with its row and column counts, followed by rows of a
 * year and five levels. Results tables hold one row a year, while a bootstrap table repeats a
 * single year, one row per replication, which is why the two readers refuse different things. The
 * folder tests add the choice of files by gender and the kinds of error.
 */
#include "report/inputs/ReportInputs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "data/InputError.h"
#include "data/LoadData.h"
#include "foundation/IOException.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

TEST(ReportInputs, ResultsRowsAreSortedByYear) {
  // The later year comes first in the text so that the sorting shows, and the nan must come
  // through as a value, not as an error.
  const std::vector<YearLevels> rows =
      levels_from_table(LoadData::Parse("2 6 1991 1 2 3 4 5 1990 6 7 8 9 nan", "r"), "r");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].year, 1990);
  EXPECT_EQ(rows[0].levels[0], 6.0);
  EXPECT_TRUE(std::isnan(rows[0].levels[4]));
  EXPECT_EQ(rows[1].year, 1991);
}

TEST(ReportInputs, MalformedTablesNameTheFileAndTheFault) {
  struct Case {
    const char* text;
    bool bootstrap;
    const char* message;
  };
  // The messages count rows from 1. The table without rows is still refused for its 5 columns, so
  // the shape is checked even when there is nothing to read. A repeated year is an error only for
  // results.
  const Case cases[] = {
      {"1 5 1990 1 2 3 4", false, "t: expected 6 columns (year, r1 to r5), found 5"},
      {"2 6 1990 1 2 3 4 5 1990 1 2 3 4 5", false, "t: year 1990 appears twice"},
      {"1 6 1990.5 1 2 3 4 5", false,
       "t: row 1 does not start with a whole year from 1000 to 9999"},
      {"2 6 1990 1 2 3 4 5 10000 1 2 3 4 5", false,
       "t: row 2 does not start with a whole year from 1000 to 9999"},
      {"1 6 nan 1 2 3 4 5", true, "t: row 1 does not start with a whole year from 1000 to 9999"},
      {"0 5", true, "t: expected 6 columns (year, r1 to r5), found 5"},
      {"2 6 1990 1 2 3 4 5 1991 1 2 3 4 5", true,
       "t: row 2 holds year 1991, the file name says 1990"},
  };
  for (const Case& c : cases) {
    try {
      // Parsing sits inside the try block as well, but these texts must pass it, since the
      // messages expected are those of the table readers.
      const Matrix table = LoadData::Parse(c.text, "t");
      if (c.bootstrap) {
        bootstrap_from_table(table, 1990, "t");
      } else {
        levels_from_table(table, "t");
      }
      // Reached only when nothing was thrown; without it a table accepted by mistake would pass
      // silently.
      ADD_FAILURE() << "no error for " << c.text;
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
}

class BootstrapFolder : public testing::Test {
 protected:
  void write(const std::string& name, const std::string& text) {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before a test reads it.
    std::ofstream(dir / name) << text;
  }
  // Must stay declared before dir, which is initialised from it: members are initialised in the
  // order of their declaration.
  TemporaryFolder folder{"report-inputs"};
  const fs::path dir = folder.path();
};

TEST_F(BootstrapFolder, ReadsTheGendersFilesInYearOrder) {
  // Written before 1990 so that the order of creation cannot pass for the order of years.
  write("intermediate_file_bootstrap1991.txt", "1\t6\n1991\t1\t2\t3\t4\t5\t\n");
  write("intermediate_file_bootstrap1990.txt",
        "2\t6\n1990\t1\t2\t3\t4\t5\t\n1990\tnan\t2\t3\t4\t5\t\n");
  // This name shares its beginning with the women's files, so matching on that alone would mix the
  // two genders. The nines show whose rows were read.
  write("intermediate_file_bootstrap_males1990.txt", "1\t6\n1990\t9\t9\t9\t9\t9\t\n");
  write("results_noboot_2_.txt", "0\t6\n");

  const std::vector<BootstrapYear> women = read_bootstrap_dir(dir.string(), 2);
  ASSERT_EQ(women.size(), 2u);
  EXPECT_EQ(women[0].year, 1990);
  EXPECT_EQ(women[0].replications.size(), 2u);
  // A replication that gave nan keeps its row, so the positions of the others do not shift.
  EXPECT_TRUE(std::isnan(women[0].replications[1][0]));
  EXPECT_EQ(women[1].year, 1991);

  const std::vector<BootstrapYear> men = read_bootstrap_dir(dir.string(), 1);
  ASSERT_EQ(men.size(), 1u);
  EXPECT_EQ(men[0].replications[0][0], 9.0);
}

TEST_F(BootstrapFolder, NoFilesOrNoFolderAreErrors) {
  write("intermediate_file_bootstrap1990.txt", "1\t6\n1990\t1\t2\t3\t4\t5\t\n");
  // The folder exists but holds only files for gender 2, which is an error of the input; a path
  // that does not exist is an IOException instead.
  EXPECT_THROW(read_bootstrap_dir(dir.string(), 1), InputError);
  EXPECT_THROW(read_bootstrap_dir((dir / "missing").string(), 2), IOException);
  EXPECT_THROW(read_results_table((dir / "missing.txt").string()), IOException);
}

}  // namespace
