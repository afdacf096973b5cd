// The year analysis in groups of 1 to 4 processes: every process ends with the same result rows,
// draws the bootstrap weights for every row of both tables (so the random stream does not depend
// on the group), and only process 0 prints and writes the bootstrap file.
#include <gtest/gtest.h>
#include <mpi.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>

#include "data/LoadData.h"
#include "run/analysis/DoAnalysis.h"
#include "support/Bits.h"
#include "support/RawTable.h"
#include "support/SharedTemporaryFolder.h"
#include "support/World.h"

namespace {

std::vector<ResultRow> rows_of(const std::vector<Replication>& replications) {
  std::vector<ResultRow> rows;
  for (const Replication& r : replications) rows.push_back(r.row);
  return rows;
}

// Every process's rows equal process 0's in every digit.
void expect_same_on_every_process(const std::vector<ResultRow>& rows) {
  const int count = static_cast<int>(rows.size()) * 6;
  std::vector<double> mine(count), root(count);
  for (std::size_t r = 0; r < rows.size(); ++r)
    std::copy(rows[r].begin(), rows[r].end(), &mine[6 * r]);
  root = mine;
  MPI_Bcast(root.data(), count, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  EXPECT_TRUE(same_bits(mine, root));
}

// The engine's next output on every process equals process 0's.
void expect_same_engine(std::mt19937& engine, std::mt19937 expected) {
  unsigned long next = engine(), root = next;
  MPI_Bcast(&root, 1, MPI_UNSIGNED_LONG, 0, MPI_COMM_WORLD);
  EXPECT_EQ(next, root);
  EXPECT_EQ(next, static_cast<unsigned long>(expected()));
}

class DoAnalysisGroup : public ::testing::Test {
 protected:
  const Matrix year = working_hours_table(300, 31);
  const Matrix base = working_hours_table(280, 32);
  ProcessGroup group = world();
  RunSettings settings;
  std::ostringstream out;
  std::ostringstream diagnostics;
};

TEST_F(DoAnalysisGroup, WithoutBootstrapOneRowAndNoDraw) {
  settings.start_year = 1999;
  settings.iterations = 7;  // ignored without bootstrap
  std::mt19937 engine(5489);
  const YearAnalysis analysis =
      do_analysis(year, base, settings, 2001, engine, group, out, diagnostics);
  EXPECT_TRUE(analysis.bootstrap.empty());
  const std::vector<ResultRow> rows = {analysis.point.row};
  EXPECT_EQ(rows[0][0], 2001.0);
  expect_same_on_every_process(rows);
  EXPECT_EQ(diagnostics.str(), "");
  expect_same_engine(engine, std::mt19937(5489));
  const std::string printed = out.str();
  if (group.rank == 0) {
    std::istringstream line(printed);
    int y = 0;
    double r[5];
    line >> y >> r[0] >> r[1] >> r[2] >> r[3] >> r[4];
    EXPECT_EQ(y, 2001);
    EXPECT_EQ(printed.back(), '\n');
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\t'), 5);
  } else {
    EXPECT_EQ(printed, "");
  }
}

TEST_F(DoAnalysisGroup, BootstrapRowsAndDrawsForEveryRowAndNoFile) {
  // A folder of this run's own, so that groups of different sizes running at the same time do
  // not share the bootstrap file.
  const SharedTemporaryFolder folder("earndecomp-doanalysis");
  const std::filesystem::path& dir = folder.path();
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(dir);

  settings.bootstrap = true;
  settings.iterations = 2;
  settings.gender = 1;
  std::mt19937 engine(5489);
  std::vector<bool> observed;  // bootstrap_replication of each observer call
  const YearAnalysis analysis =
      do_analysis(year, base, settings, 2001, engine, group, out, diagnostics,
                  [&](const Replication&, bool bootstrap) { observed.push_back(bootstrap); });
  const std::vector<ResultRow> rows = rows_of(analysis.bootstrap);
  ASSERT_EQ(rows.size(), 2u);
  expect_same_on_every_process(rows);
  EXPECT_NE(rows[0][1], rows[1][1]);
  EXPECT_EQ(observed, (std::vector<bool>{false, true, true}));

  // The replication without draws gives the rows the run gives without bootstrap, bit for bit.
  RunSettings plain = settings;
  plain.bootstrap = false;
  std::mt19937 unused(5489);
  std::ostringstream plain_out;
  const YearAnalysis without =
      do_analysis(year, base, plain, 2001, unused, group, plain_out, diagnostics);
  EXPECT_TRUE(same_bits(analysis.point.row, without.point.row));

  // Two 32-bit outputs per weight, one weight per row of each table, per bootstrap replication;
  // none for the replication without draws.
  std::mt19937 expected(5489);
  expected.discard(2ull * 2 * (year.rows() + base.rows()));
  expect_same_engine(engine, expected);

  // The analysis computes and prints; the run's keeper writes the files.
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  if (group.rank == 0) {
    // One line per bootstrap replication: the replication without draws prints none.
    const std::string printed = out.str();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 2);
  }
  std::filesystem::current_path(previous);
}

}  // namespace
