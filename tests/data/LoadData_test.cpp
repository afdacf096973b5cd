/*
 * Feeds table text to LoadData and checks the numbers, the line on which each row starts and the
 * exact wording of faults. The text holds two counts, rows then columns, followed by the numbers
 * row by row; whitespace separates them, and line breaks matter only for line numbers. Parse works
 * on a string, so malformed text can be tried without files, while LoadTxt reads a file and leaves
 * the counts and row lines in the loader. Bad content and files of the wrong kind raise
 * InputError, whereas a file that cannot be opened raises IOException.
 */
#include "data/LoadData.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "data/InputError.h"
#include "foundation/IOException.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// Values are given row by row and must not outnumber rows * cols, since the loop writes through
// data() without a bound of its own.
Matrix table_of(int rows, int cols, const std::vector<double>& values) {
  Matrix m(rows, cols);
  for (std::size_t i = 0; i < values.size(); ++i) m.data()[i] = values[i];
  return m;
}

// Returns the message of the InputError that Parse raises. A successful parse yields a marker text
// instead, so a missing error shows up as a failed comparison; exceptions of other types pass
// through and fail the test.
std::string input_error(const std::string& text) {
  try {
    LoadData::Parse(text, "t.txt");
  } catch (const InputError& e) {
    return e.message();
  }
  return "(no error)";
}

TEST(LoadDataParse, LayoutPlaysNoPart) {
  // The layouts spell the same numbers differently, such as 3e-5, 3e-05 and 0.00003, and each
  // spelling has to give the same double.
  const Matrix expected = table_of(2, 3, {1976, 0.5, -2, 3e-5, 1e20, 7});
  // Each layout with the lines on which its two rows start.
  const std::vector<std::pair<std::string, std::vector<int>>> layouts = {
      {"2\t3\n1976\t0.5\t-2\t\n3e-05\t1e+20\t7\t\n", {2, 3}},   // the writer's layout
      {"2 3 1976 0.5 -2 3e-05 1e+20 7", {1, 1}},                // one line, no final newline
      {"2\r\n3\r\n1976 0.5\r\n-2 3e-5 1E20\r\n7\r\n", {3, 4}},  // CRLF, value pairs
      {"\n\n  2\v3\f\n1976.000 +0.5 -2 0.00003 100000000000000000000 +7\n\n", {4, 4}},
  };
  for (const auto& [text, lines] : layouts) {
    SCOPED_TRACE(text);
    std::vector<int> row_lines;
    EXPECT_EQ(LoadData::Parse(text, "t.txt", &row_lines), expected);
    EXPECT_EQ(row_lines, lines);
  }
}

TEST(LoadDataParse, EmptyTables) {
  struct Case {
    const char* text;
    int rows;
    int cols;
  };
  for (const Case& c :
       {Case{"0\t6\n", 0, 6}, Case{"0 6", 0, 6}, Case{"3 0\n", 3, 0}, Case{"0 0\n\n", 0, 0}}) {
    SCOPED_TRACE(c.text);
    // A zero in one count does not erase the other: 3 x 0 keeps its 3 rows, and 0 x 6 its 6
    // columns.
    const Matrix m = LoadData::Parse(c.text, "t.txt");
    EXPECT_EQ(m.rows(), c.rows);
    EXPECT_EQ(m.cols(), c.cols);
  }
}

TEST(LoadDataParse, SpecialValues) {
  const Matrix m = LoadData::Parse(
      "1 11\nnan -nan inf -inf +inf NaN 4.94065645841247e-324 1e-400 -0 1e400 -1e400", "t.txt");
  const double* v = m.row(0);
  // NaN compares unequal even to itself, so isnan and signbit are used here in place of EXPECT_EQ.
  EXPECT_TRUE(std::isnan(v[0]));
  EXPECT_FALSE(std::signbit(v[0]));
  EXPECT_TRUE(std::isnan(v[1]));
  EXPECT_TRUE(std::signbit(v[1]));
  EXPECT_EQ(v[2], std::numeric_limits<double>::infinity());
  EXPECT_EQ(v[3], -std::numeric_limits<double>::infinity());
  EXPECT_EQ(v[4], std::numeric_limits<double>::infinity());
  EXPECT_TRUE(std::isnan(v[5]));
  EXPECT_EQ(v[6], std::numeric_limits<double>::denorm_min());
  // Comparing the bits is necessary because 0.0 == -0.0 holds and would let a wrong sign through.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(v[7]), 0u);  // below the smallest double: +0
  EXPECT_TRUE(std::signbit(v[8]));
  EXPECT_EQ(v[9], std::numeric_limits<double>::infinity());  // beyond the largest double
  EXPECT_EQ(v[10], -std::numeric_limits<double>::infinity());
}

TEST(LoadDataParse, MalformedTablesNameTheFileAndTheFault) {
  struct Case {
    const char* text;
    const char* message;
  };
  const std::string long_token(100, '7');
  // The limits are tried from both sides: 2147483648 is one more than a 32-bit int holds, and a
  // negative count too long for any integer type is still called negative, not too large. The
  // count after "found" covers the table numbers without the two header values, so "0 0 1 2 3"
  // reports 3. The header 2000000000 x 2000000000 announces 4e18 numbers, a product that overflows
  // 32-bit arithmetic.
  const std::vector<Case> cases = {
      {"", "t.txt: the row count is missing (the file is empty or blank)"},
      {" \n\t ", "t.txt: the row count is missing (the file is empty or blank)"},
      {"4", "t.txt: the column count is missing (the file is empty or blank)"},
      {"-1 3", "t.txt: line 1: row count '-1' is negative"},
      {"2\n-3", "t.txt: line 2: column count '-3' is negative"},
      {"2.5 3", "t.txt: line 1: row count '2.5' is not a whole number"},
      {"2 3e1", "t.txt: line 1: column count '3e1' is not a whole number"},
      {"abc 3", "t.txt: line 1: row count 'abc' is not a whole number"},
      {"2 nan", "t.txt: line 1: column count 'nan' is not a whole number"},
      {"2147483648 1", "t.txt: line 1: row count '2147483648' is too large"},
      {"1 99999999999999999999", "t.txt: line 1: column count '99999999999999999999' is too large"},
      {"-99999999999999999999 1", "t.txt: line 1: row count '-99999999999999999999' is negative"},
      {"2 3\n1 2 3\n4 5\n", "t.txt: expected 2 x 3 numbers, found 5"},
      {"2 3", "t.txt: expected 2 x 3 numbers, found 0"},
      // Numbers beyond the announced ones: the header does not describe the table.
      {"2 3\n1976 0.5 -2 3e-05 1e+20 7 8 9\n", "t.txt: expected 2 x 3 numbers, found 8"},
      {"0 0 1 2 3", "t.txt: expected 0 x 0 numbers, found 3"},
      // File content is quoted as printable text only: no control bytes, no terminal escapes.
      {"1 1\n\x1b[2J\x07", "t.txt: line 2: '\\x1b[2J\\x07' is not a number"},
      // A header far beyond what the file could hold is rejected before anything is allocated.
      {"2000000000 2000000000\n1 2\n", "t.txt: expected 2000000000 x 2000000000 numbers, found 2"},
      {"2 2\n1 2\n3 abc\n", "t.txt: line 3: 'abc' is not a number"},
      {"1 3\n1 1.5.2 3", "t.txt: line 2: '1.5.2' is not a number"},
      {"1 1\n1990x", "t.txt: line 2: '1990x' is not a number"},
      {"1 1\n+-1", "t.txt: line 2: '+-1' is not a number"},
      {"1 1\n+", "t.txt: line 2: '+' is not a number"},
      {"1 1\n0x10", "t.txt: line 2: '0x10' is not a number"},
      {"1 1\r\n\r\n1.5e", "t.txt: line 3: '1.5e' is not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(input_error(c.text), c.message);
  }
  // The 100 sevens alone would be a valid number; the final x spoils them. The message quotes the
  // first 40 characters and marks the cut with dots.
  EXPECT_EQ(input_error("1 1\n" + long_token + "x"),
            "t.txt: line 2: '" + long_token.substr(0, 40) + "...' is not a number");
}

class LoadDataFile : public ::testing::Test {
 protected:
  // The name may include subfolders, which are created first. Binary mode writes the bytes
  // unchanged, and the unnamed stream closes at the end of its statement, so the file is complete
  // before its path is returned.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  // Must stay declared before dir_, because members are initialised in declaration order and dir_
  // takes its value from this one.
  TemporaryFolder folder_{"loaddata"};
  const fs::path dir_ = folder_.path();
};

TEST_F(LoadDataFile, ReadsTableAndKeepsItsCounts) {
  // A path well beyond 103 characters reads like any other.
  const std::string name = write(std::string(120, 'd') + "/data_1990_males_2020_MR_1.txt",
                                 "2\t3\n1\t2\t3\t\n4\t5\t6\t\n");
  ASSERT_GT(name.size(), 104u);
  LoadData loader;
  EXPECT_EQ(loader.rows, 0);
  EXPECT_EQ(loader.cols, 0);
  EXPECT_EQ(loader.LoadTxt(name), table_of(2, 3, {1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(loader.rows, 2);
  EXPECT_EQ(loader.cols, 3);
  EXPECT_EQ(loader.row_lines, (std::vector<int>{2, 3}));

  EXPECT_EQ(loader.LoadTxt(write("empty.txt", "0\t6\n")).rows(), 0);
  EXPECT_TRUE(loader.row_lines.empty());
  EXPECT_EQ(loader.rows, 0);
  EXPECT_EQ(loader.cols, 6);
}

TEST_F(LoadDataFile, FileThatCannotBeOpenedRaisesIOExceptionWithTheName) {
  LoadData loader;
  // One absolute and one relative name, as the exception must carry the name exactly as it was
  // passed in.
  for (const std::string& name :
       {(dir_ / "no_such_file.txt").string(), std::string("relative/missing.txt")}) {
    SCOPED_TRACE(name);
    try {
      loader.LoadTxt(name);
      // Without this line a load that returns normally would let the test pass unnoticed.
      ADD_FAILURE() << "no IOException";
    } catch (const IOException& e) {
      EXPECT_EQ(e.file_name(), name);
    }
  }
}

// Only regular files are tables. A FIFO is refused at once instead of blocking the open until a
// writer appears (which is never).
TEST_F(LoadDataFile, OnlyRegularFilesAreRead) {
  const std::string fifo = (dir_ / "fifo.txt").string();
  // An assertion, because without the FIFO its case would meet a missing file and not the refusal
  // being tested.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // These paths exist, so the expected exception is InputError and not IOException. /dev/null
  // would otherwise open and read as an empty file, hiding the real reason behind a missing row
  // count.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {fifo, fifo + ": is a FIFO, not a regular file"},
      {dir_.string(), dir_.string() + ": is a folder, not a regular file"},
      {"/dev/null", "/dev/null: is a device, not a regular file"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    try {
      LoadData().LoadTxt(name);
      ADD_FAILURE() << "no InputError";
    } catch (const InputError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

TEST(LoadDataParse, LineOfRowCountsLinesAsAnEditorDoes) {
  const std::string text = "3 2\n\n1 2\n3\n4\n\n5 6\n";
  EXPECT_EQ(LoadData::LineOfRow(text, 0, 2), 3);
  EXPECT_EQ(LoadData::LineOfRow(text, 1, 2), 4);
  EXPECT_EQ(LoadData::LineOfRow(text, 2, 2), 7);
}

TEST_F(LoadDataFile, ContentFaultNamesTheFileAsGiven) {
  // The header announces 2 * 25 = 50 numbers and 3 follow.
  const std::string name = write("short.txt", "2 25\n1 2 3\n");
  LoadData loader;
  try {
    loader.LoadTxt(name);
    ADD_FAILURE() << "no InputError";
  } catch (const InputError& e) {
    EXPECT_EQ(e.message(), name + ": expected 2 x 25 numbers, found 3");
  }
}

}  // namespace
