// The keeper writes each kind of kept file of the replications it is handed, and the record it
// rewrites after them carries the digest of exactly those files: the bootstrap file, the wage
// coefficient file and the detail file (the point estimate's row first).
#include "run/keeper/RunBookkeeping.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "data/LoadData.h"
#include "foundation/Sha256.h"
#include "schema/RunRecord.h"
#include "support/TemporaryFolder.h"

namespace {

Replication replication(double r1, double detail) {
  Replication r;
  r.row = {1991, r1, 2.5, -1e-7, 3, 21.25};
  r.year.coefficients = {1.5, -2.25, 1e-9};
  r.base.coefficients = {0.5, 7, -3.125};
  r.detail = {detail, -detail, 0.125, 4};
  return r;
}

std::string digest_of(const std::string& file) { return sha256_hex(LoadData::ReadFile(file)); }

TEST(RunBookkeeping, TheRecordCarriesTheDigestsOfTheFilesItCounts) {
  const TemporaryFolder folder("earndecomp-keeper");
  RunSettings s;
  s.start_year = 1991;
  s.end_year = 1991;
  s.base_year = 1990;
  s.bootstrap = true;
  s.iterations = 3;
  s.detail = true;
  s.output_directory = folder.path().string();
  RunBookkeeping book(s, {"earndecomp"}, 0, RunBookkeeping::Drive::groups);
  book.open(GroupLayout{1, 1, 1});
  book.start_results_table();
  book.point_estimate(1991, replication(10, 0.5));
  book.replications_done(1991, {replication(11, 0.75)});
  book.replications_done(1991, {replication(12, 1.25), replication(13, 1.5)});

  const std::string dir = folder.path().string() + "/";
  const RunRecord record =
      parse_run_record(LoadData::ReadFile(dir + "run_2.json"), dir + "run_2.json");
  const RecordYear& year = record.years.at(1991);
  EXPECT_EQ(year.replications, 3);
  EXPECT_EQ(year.bootstrap_sha256, digest_of(dir + "intermediate_file_bootstrap1991.txt"));
  EXPECT_EQ(year.coefficients_sha256, digest_of(dir + "wage_coefficients_bootstrap1991.txt"));
  EXPECT_EQ(year.detail_sha256, digest_of(dir + "detail_2_1991.txt"));
  const Matrix detail = LoadData().LoadTxt(dir + "detail_2_1991.txt");
  ASSERT_EQ(detail.rows(), 4);
  EXPECT_EQ(detail(0, 1), 0);  // the point estimate
  EXPECT_EQ(detail(3, 1), 3);
  EXPECT_EQ(detail(3, 2), 1.5);
  EXPECT_EQ(LoadData().LoadTxt(dir + "wage_coefficients_bootstrap1991.txt").rows(), 3);
}

}  // namespace
