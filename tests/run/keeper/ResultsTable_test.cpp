#include "run/keeper/ResultsTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "data/SaveData.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

class ResultsTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = folder_.path();
    file_ = (dir_ / "results_noboot_2_.txt").string();
  }

  std::string on_disk() const {
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static ResultRow row(int year) { return {double(year), year + 0.1, 2.2, 3.3, 4.4, 5.123456789}; }

  // The table that a run writes at its end, for the first `rows` years from 1976.
  static std::string table_of(int rows, int years) {
    Matrix m(years, 6);
    for (int k = 0; k < rows; ++k) {
      const ResultRow r = row(1976 + k);
      std::copy(r.begin(), r.end(), m.row(k));
    }
    return SaveData::Format(m, rows, 6);
  }

  TemporaryFolder folder_{"progress"};
  fs::path dir_;
  std::string file_;
};

// After every year the table holds the done years from the first, its header counting them; a
// year done out of turn waits until the years before it are done.
TEST_F(ResultsTableTest, TableHoldsTheDonePrefixAfterEveryYear) {
  ResultsTable progress(file_, 1976, 4, true, false);
  progress.year_done(0, row(1976));
  EXPECT_EQ(on_disk(), table_of(1, 4));
  progress.year_done(2, row(1978));
  EXPECT_EQ(on_disk(), table_of(1, 4));
  EXPECT_EQ(progress.saved_note(), "The run ended early; " + file_ + " holds year 1976 (1 of 4).");
  progress.year_done(1, row(1977));
  EXPECT_EQ(on_disk(), table_of(3, 4));
  progress.year_done(3, row(1979));
  progress.finish();
  EXPECT_EQ(on_disk(), table_of(4, 4));
}

TEST_F(ResultsTableTest, RunOfNoYearWritesTheEmptyTableAtTheEnd) {
  ResultsTable progress(file_, 1980, 0, true, false);
  EXPECT_FALSE(fs::exists(file_));
  progress.finish();
  EXPECT_EQ(on_disk(), "0\t6\n");
}

TEST_F(ResultsTableTest, OnlyTheWritingProcessWritesAndNeverWithBootstrap) {
  ResultsTable other(file_, 1976, 2, false, false);
  other.year_done(0, row(1976));
  ResultsTable bootstrap(file_, 1976, 2, true, true);
  bootstrap.year_done(0, row(1976));
  bootstrap.finish();
  EXPECT_FALSE(fs::exists(file_));
  EXPECT_EQ(bootstrap.saved_note(),
            "The run ended early; the bootstrap files of year 1976 are complete.");
}

}  // namespace
