/*
 * Tests the text table writer in two parts. The format tests compare the string that Format builds
 * with literal text, or parse it back and compare values. The file tests run on a fixture that
 * owns a temporary folder: they save through SaveTxt, then look at the bytes on disk, the folder
 * listing and the exception raised. The listing matters because a leftover temporary would show up
 * there as an extra entry.
 */
#include "data/SaveData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "data/LoadData.h"
#include "foundation/IOException.h"
#include "foundation/RuntimeException.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a value becomes after the trip through "%.15g" text.
double rounded_to_15_digits(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.15g", x);
  return std::strtod(text, nullptr);
}

TEST(SaveDataFormat, WritesHeaderAndTabTerminatedValues) {
  Matrix t(2, 4);
  const double values[] = {1976, 0.1, -2.5e-7, 123456789012345678.0, 1.0 / 3.0, 0, -0.0, 1e300};
  // data() is filled row by row: with four columns, values[4], which is 1.0 / 3.0, becomes t(1, 0)
  // and opens the second line.
  for (int i = 0; i < 8; ++i) t.data()[i] = values[i];
  EXPECT_EQ(SaveData::Format(t, 2, 4),
            "2\t4\n"
            "1976\t0.1\t-2.5e-07\t1.23456789012346e+17\t\n"
            "0.333333333333333\t0\t-0\t1e+300\t\n");
}

TEST(SaveDataFormat, NonFiniteValuesAsTheCLibraryPrintsThem) {
  Matrix t(1, 4);
  t(0, 0) = std::numeric_limits<double>::quiet_NaN();
  t(0, 1) = -std::numeric_limits<double>::quiet_NaN();
  t(0, 2) = std::numeric_limits<double>::infinity();
  t(0, 3) = -std::numeric_limits<double>::infinity();
  EXPECT_EQ(SaveData::Format(t, 1, 4), "1\t4\nnan\t-nan\tinf\t-inf\t\n");

  const Matrix back = LoadData::Parse(SaveData::Format(t, 1, 4), "t.txt");
  // NaN is unequal even to itself, so these two entries are checked by class and sign bit; the
  // infinities can use plain equality.
  EXPECT_TRUE(std::isnan(back(0, 0)) && !std::signbit(back(0, 0)));
  EXPECT_TRUE(std::isnan(back(0, 1)) && std::signbit(back(0, 1)));
  EXPECT_EQ(back(0, 2), t(0, 2));
  EXPECT_EQ(back(0, 3), t(0, 3));
}

TEST(SaveDataFormat, ResultsTableLayout) {
  // Years 1976 to 2019 with five estimates each: "44<TAB>6", then lines starting "<year><TAB>".
  Matrix results(44, 6);
  for (int i = 0; i < 44; ++i) {
    results(i, 0) = 1976 + i;
    for (int j = 1; j < 6; ++j) results(i, j) = 10.0 + i + j / 7.0;
  }
  std::istringstream lines(SaveData::Format(results, 44, 6));
  std::string line;
  std::getline(lines, line);
  EXPECT_EQ(line, "44\t6");
  for (int i = 0; i < 44; ++i) {
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line.rfind(std::to_string(1976 + i) + "\t", 0), 0u) << line;
    EXPECT_EQ(line.back(), '\t');
  }
  EXPECT_FALSE(std::getline(lines, line));
}

TEST(SaveDataFormat, WritesOnlyTheRequestedPartAndRejectsMoreThanTheTable) {
  Matrix t(3, 3, 1.5);
  EXPECT_EQ(SaveData::Format(t, 0, 3), "0\t3\n");
  EXPECT_EQ(SaveData::Format(t, 1, 2), "1\t2\n1.5\t1.5\t\n");
  for (auto [rows, cols] : {std::pair{4, 3}, std::pair{3, 4}, std::pair{-1, 3}, std::pair{3, -1}}) {
    EXPECT_THROW(SaveData::Format(t, rows, cols), RuntimeException) << rows << " x " << cols;
  }
}

TEST(SaveDataFormat, RoundTripKeepsFifteenSignificantDigits) {
  std::mt19937 engine(5489);
  std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
  std::uniform_int_distribution<int> exponent(-1020, 1020);
  Matrix t(50, 7);
  // A mantissa of size at most 1 times at most 2^1020 cannot overflow, so the random entries stay
  // finite; the fixed seed makes a failure repeatable.
  for (int i = 0; i < 50 * 7; ++i) t.data()[i] = std::ldexp(mantissa(engine), exponent(engine));
  t(0, 0) = 0.1 + 0.2;  // 0.30000000000000004 needs 17 digits: it comes back as 0.3
  t(0, 1) = std::numeric_limits<double>::denorm_min();
  t(0, 2) = std::numeric_limits<double>::max();  // its 15-digit form is beyond range: inf

  const Matrix back = LoadData::Parse(SaveData::Format(t, 50, 7), "t.txt");
  ASSERT_EQ(back.rows(), 50);
  ASSERT_EQ(back.cols(), 7);
  EXPECT_EQ(back(0, 0), 0.3);
  for (int i = 0; i < 50 * 7; ++i) {
    // Bits are compared because == would accept 0 for -0 and would reject a matching NaN.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(back.data()[i]),
              std::bit_cast<std::uint64_t>(rounded_to_15_digits(t.data()[i])))
        << "value " << i << " = " << t.data()[i];
  }
}

class SaveDataFile : public ::testing::Test {
 protected:
  // Sorted because directory_iterator promises no order; subfolders are listed as well as files.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Saves all of t and returns the name the IOException carries. If nothing is thrown, the
  // returned text equals none of the paths tried, so the caller's comparison fails.
  static std::string io_exception_name(const std::string& name, const Matrix& t) {
    try {
      SaveData().SaveTxt(name, t, t.rows(), t.cols());
    } catch (const IOException& e) {
      return e.file_name();
    }
    return "(no IOException)";
  }

  TemporaryFolder folder_{"savedata"};
  // Must stay declared after folder_: members are initialised in declaration order and this one
  // reads folder_.
  const fs::path dir_ = folder_.path();
};

TEST_F(SaveDataFile, ReplacesTheFileAndLeavesNoTemporaryBehind) {
  const std::string name = (dir_ / "results_noboot_2_.txt").string();
  Matrix first(3, 2, 7.25);
  Matrix second(1, 6, 1990);
  SaveData writer;
  writer.SaveTxt(name, first, 3, 2);
  EXPECT_EQ(read_all(name), SaveData::Format(first, 3, 2));
  // The second table is the shorter text, 35 bytes after 37, so writing over the old file without
  // cutting it would leave two stray bytes and fail the comparison below.
  writer.SaveTxt(name, second, 1, 6);
  EXPECT_EQ(read_all(name), "1\t6\n1990\t1990\t1990\t1990\t1990\t1990\t\n");
  writer.SaveTxt(name, Matrix(), 0, 6);
  EXPECT_EQ(read_all(name), "0\t6\n");
  EXPECT_EQ(entries(), std::vector<std::string>{"results_noboot_2_.txt"});

  // A table without rows still keeps its width: the 6 from the header reaches the loader's cols.
  LoadData loader;
  EXPECT_EQ(loader.LoadTxt(name).rows(), 0);
  EXPECT_EQ(loader.cols, 6);
}

TEST_F(SaveDataFile, WritesIntoTheWorkingDirectoryForABareName) {
  // The working directory is shared by the whole process, so it is put back before the checks,
  // which use dir_ instead.
  const fs::path before = fs::current_path();
  fs::current_path(dir_);
  SaveData().SaveTxt("intermediate_file_bootstrap1990.txt", Matrix(2, 6, 0.5), 2, 6);
  fs::current_path(before);
  EXPECT_EQ(entries(), std::vector<std::string>{"intermediate_file_bootstrap1990.txt"});
  EXPECT_EQ(LoadData().LoadTxt((dir_ / "intermediate_file_bootstrap1990.txt").string()),
            Matrix(2, 6, 0.5));
}

TEST_F(SaveDataFile, FolderThatCannotTakeTheFileRaisesIOExceptionWithTheName) {
  const Matrix t(2, 2, 1.0);
  std::ofstream(dir_ / "plain_file") << "x";
  // Three ways to have no usable place for the file: the parent folder does not exist, the parent
  // is a regular file, or the name ends in a slash and so names a folder.
  for (const std::string& name :
       {(dir_ / "missing" / "out.txt").string(), (dir_ / "plain_file" / "out.txt").string(),
        dir_.string() + "/"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(io_exception_name(name, t), name);
  }
  EXPECT_EQ(entries(), std::vector<std::string>{"plain_file"});
}

TEST_F(SaveDataFile, FailedReplaceRemovesTheTemporaryAndKeepsTheOldEntry) {
  // The target is a non-empty folder, so the final rename fails after the table was written.
  const fs::path target = dir_ / "taken";
  fs::create_directory(target);
  std::ofstream(target / "old.txt") << "old";
  EXPECT_EQ(io_exception_name(target.string(), Matrix(2, 2, 1.0)), target.string());
  // Only the target folder may remain at the top level; a temporary left beside it would be a
  // second entry.
  EXPECT_EQ(entries(), std::vector<std::string>{"taken"});
  EXPECT_EQ(read_all(target / "old.txt"), "old");
}

}  // namespace
