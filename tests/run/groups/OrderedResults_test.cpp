/*
 * Feeds finished items to OrderedResults out of turn and reads back the printed text, the yearly
 * bootstrap files and the results table, then sends items and replications through the wire
 * encoding and back. In the ordering tests the bookkeeping is opened and its results table started
 * before any item is added, and book.finish() runs before that table is read. The wire tests use
 * no files; they check that awkward values survive and that damaged input throws.
 */
#include "run/groups/OrderedResults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "data/LoadData.h"
#include "foundation/RuntimeException.h"
#include "run/groups/ReplicationWire.h"
#include "support/TemporaryFolder.h"

namespace {

// Runs each test in a folder of its own, the working directory of the files it writes.
class OrderedResultsInFolder : public ::testing::Test {
 protected:
  // The tests and the bookkeeping name their files without a folder, so the working directory must
  // change before the test body runs.
  void SetUp() override { std::filesystem::current_path(folder_.path()); }
  void TearDown() override { std::filesystem::current_path(previous_); }
  // Initialised while the fixture is built, before SetUp changes the directory. TearDown returns
  // here before folder_ is destroyed, so the process is not left standing in that folder.
  const std::filesystem::path previous_ = std::filesystem::current_path();
  TemporaryFolder folder_{"earndecomp-ordered"};
};

// The printed line carries the year and the item number, so the output alone shows the order of
// release: finished(4, 2001, 20.0) prints "2001 4". r1 goes to column 1 of the row, where the
// tests look for it in the files.
FinishedItem finished(std::int64_t item, int year, double r1) {
  return {item,
          {double(year), r1, 0, 0, 0, 0},
          std::to_string(year) + " " + std::to_string(item) + "\n",
          ""};
}

// A file that does not exist counts as 0 rows, so a test can check that nothing is written yet
// without asking LoadTxt to read a missing file.
int file_rows(const std::string& name) {
  if (!std::filesystem::exists(name)) return 0;
  LoadData reader;
  return reader.LoadTxt(name).rows();
}

TEST_F(OrderedResultsInFolder, EarlyResultsWaitAndEachFileGrowsWithItsPrintedLines) {
  RunSettings s;
  s.start_year = 2000;
  s.end_year = 2001;
  s.bootstrap = true;
  s.iterations = 2;
  std::ostringstream out;
  RunBookkeeping book(s, {}, 0, RunBookkeeping::Drive::groups);
  book.open(GroupLayout{1, 1, 1});
  book.start_results_table();
  // Two years of one point estimate and two replications each make six items, numbered 0 to 5.
  OrderedResults results(s, work_list(s), out, book);
  const std::string y2000 = "intermediate_file_bootstrap2000.txt";
  const std::string y2001 = "intermediate_file_bootstrap2001.txt";

  // Items: 0 the point estimate of 2000, 1 and 2 its replications; 3, 4 and 5 those of 2001.
  // A row goes on file only once its line is printed: a log of the standard output then holds
  // every row on file, whenever the run is killed.
  results.add(finished(4, 2001, 20.0));  // year 2001, replication 0 waits for 2000
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(file_rows(y2001), 0);
  results.add(finished(2, 2000, 1.0));
  results.add(finished(1, 2000, 0.5));
  EXPECT_EQ(file_rows(y2000), 0);
  EXPECT_EQ(out.str(), "");  // everything waits for the point estimate of 2000
  results.add(finished(0, 2000, 0.25));
  EXPECT_EQ(out.str(), "2000 0\n2000 1\n2000 2\n");
  // Three lines are printed but two rows are on file: item 0 is a point estimate, which goes to
  // the results table and not to the bootstrap file.
  EXPECT_EQ(file_rows(y2000), 2);
  EXPECT_EQ(file_rows(y2001), 0);
  // Item 3 releases item 4, which has waited since the first call. Item 5 is still missing, so the
  // list is not complete.
  results.add(finished(3, 2001, 19.0));
  EXPECT_EQ(out.str(), "2000 0\n2000 1\n2000 2\n2001 3\n2001 4\n");
  EXPECT_EQ(file_rows(y2001), 1);
  EXPECT_FALSE(results.complete());
  results.add(finished(5, 2001, 21.0));
  EXPECT_TRUE(results.complete());
  LoadData reader;
  const Matrix file = reader.LoadTxt(y2001);
  ASSERT_EQ(file.rows(), 2);
  EXPECT_EQ(file(0, 1), 20.0);
  EXPECT_EQ(file(1, 1), 21.0);
  // An item that was already taken is refused, here after the whole list is complete.
  EXPECT_THROW(results.add(finished(5, 2001, 21.0)), RuntimeException);
  // The results table holds the point estimates.
  book.finish();
  const Matrix points = reader.LoadTxt("results_noboot_2_.txt");
  ASSERT_EQ(points.rows(), 2);
  EXPECT_EQ(points(0, 1), 0.25);
  EXPECT_EQ(points(1, 1), 19.0);
}

TEST_F(OrderedResultsInFolder, WithoutBootstrapTheResultsTableHoldsEveryYearInOrder) {
  RunSettings s;
  s.start_year = 2000;
  s.end_year = 2002;
  std::ostringstream out;
  RunBookkeeping book(s, {}, 0, RunBookkeeping::Drive::groups);
  book.open(GroupLayout{1, 1, 1});
  book.start_results_table();
  OrderedResults results(s, work_list(s), out, book);
  // Without bootstrap each year has a single item, so the item number is also the year's index:
  // item 2 is 2002 and arrives first, yet must end in the last row.
  for (std::int64_t item : {2, 0, 1}) results.add(finished(item, 2000 + int(item), item));
  book.finish();
  LoadData reader;
  const Matrix table = reader.LoadTxt("results_noboot_2_.txt");
  ASSERT_EQ(table.rows(), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(table(k, 0), 2000.0 + k);
  EXPECT_FALSE(std::filesystem::exists("intermediate_file_bootstrap2000.txt"));
}

TEST(ResultPost, AnItemCrossesTheWireWholeAndACutMessageIsRefused) {
  // The length 3 is given because the text holds a zero byte; built from the bare literal, the
  // string would stop after "a".
  const FinishedItem item{41, {1991, 1.5, -2.25, 3, 4, 5}, "1991\t1.5\n", std::string("a\0b", 3)};
  const std::vector<char> bytes = pack(item);
  const FinishedItem back = unpack(bytes);
  EXPECT_EQ(back.item, 41);
  EXPECT_EQ(back.row, item.row);
  EXPECT_EQ(back.line, item.line);
  EXPECT_EQ(back.details, item.details);
  EXPECT_THROW(unpack(std::vector<char>(bytes.begin(), bytes.end() - 1)), RuntimeException);
}

}  // namespace

namespace {

TEST(ReplicationWire,
     FitsExtrapolationReasonsCoefficientsAndSampleComeBackBitForBitAndANotANumberStaysOne) {
  Replication r;
  r.row = {1991, 1, 2, 3, 4, 5};
  r.year.rows = 900;
  r.year.K = 2;
  r.year.fits = {{14, StrongConvergence, -1234.5678901234567},
                 {50, MaxIterations, std::numeric_limits<double>::quiet_NaN()}};
  // This count is set on one side and the next on the other, so an encoding that swapped the two
  // sides would fail.
  r.year.singular_starts = 1;
  r.base.singular = 1;
  // Quotes and a zero byte would break an encoding that does not escape them or that ends strings
  // at zero.
  r.year.extrapolation = {"hours model of 1976: cell 3 \"x\"", std::string("a\0b", 3)};
  // The reasons travel before the coefficients and the sample: both must still come back.
  r.year.coefficients = {0.1, -2.5e-300, std::numeric_limits<double>::quiet_NaN()};
  r.year.sample.known = true;
  r.year.sample.weighted_rows = 1234.0625;
  // This sum is not the double nearest to 0.3, so writing it with too few digits would change it.
  r.year.sample.weighted_selected_rows = 0.1 + 0.2;
  r.year.sample.selected_without_wage = 7;
  r.year.sample.mean_earnings = 261.3;
  r.year.sample.participation_rate = 0.625;
  r.year.sample.mean_hours = std::numeric_limits<double>::quiet_NaN();
  r.year.sample.rows_below = {10, 400};
  r.base.coefficients = {3.0};
  // The detailed decomposition's contributions travel as their bits.
  r.detail = {0.1, -0.0, std::numeric_limits<double>::quiet_NaN(), -2.5e-300};
  const std::string bytes = encode_sides(r);
  // The row is handed to decode_sides beside the bytes, which bring back the rest.
  const Replication back = decode_sides(r.row, bytes);
  EXPECT_EQ(back.row, r.row);
  EXPECT_EQ(back.year.rows, 900);
  ASSERT_EQ(back.year.fits.size(), 2u);
  EXPECT_EQ(back.year.fits[0].log_likelihood, r.year.fits[0].log_likelihood);
  EXPECT_EQ(back.year.fits[1].outcome, MaxIterations);
  EXPECT_TRUE(std::isnan(back.year.fits[1].log_likelihood));
  EXPECT_EQ(back.year.singular_starts, 1);
  EXPECT_EQ(back.base.singular, 1);
  EXPECT_EQ(back.year.extrapolation, r.year.extrapolation);
  EXPECT_TRUE(back.base.extrapolation.empty());
  ASSERT_EQ(back.year.coefficients.size(), 3u);
  EXPECT_EQ(back.year.coefficients[0], 0.1);
  EXPECT_EQ(back.year.coefficients[1], -2.5e-300);
  EXPECT_TRUE(std::isnan(back.year.coefficients[2]));
  EXPECT_EQ(back.base.coefficients, r.base.coefficients);
  const SampleSummary& s = back.year.sample;
  EXPECT_TRUE(s.known);
  EXPECT_EQ(s.weighted_rows, 1234.0625);
  EXPECT_EQ(s.weighted_selected_rows, 0.1 + 0.2);
  EXPECT_EQ(s.selected_without_wage, 7);
  EXPECT_EQ(s.mean_earnings, 261.3);
  EXPECT_EQ(s.participation_rate, 0.625);
  EXPECT_TRUE(std::isnan(s.mean_hours));
  EXPECT_EQ(s.rows_below, r.year.sample.rows_below);
  EXPECT_FALSE(back.base.sample.known);
  ASSERT_EQ(back.detail.size(), r.detail.size());
  for (std::size_t g = 0; g < r.detail.size(); ++g) {
    // Bytes are compared because == would miss a lost sign of -0.0 and would reject a NaN that
    // came back intact.
    EXPECT_EQ(std::memcmp(&back.detail[g], &r.detail[g], sizeof(double)), 0) << g;
  }
  // Without a detailed decomposition the list must come back empty.
  EXPECT_TRUE(
      decode_sides(r.row, encode_sides(Replication{r.row, r.year, r.base, {}})).detail.empty());
  EXPECT_THROW(decode_sides(r.row, bytes.substr(0, bytes.size() - 1)), RuntimeException);
  // Well-formed text of the wrong shape is refused too, not just a cut message.
  EXPECT_THROW(decode_sides(r.row, "{\"year\": 1}"), RuntimeException);
}

}  // namespace
