// The collective steps of Estimation in groups of 1 to 4 processes: the second step gathers the
// selected design rows in table order on process 0, and the third step's totals are formed in
// rank order, so both equal in every digit what one process computes over the whole sample.
#include <gtest/gtest.h>
#include <mpi.h>

#include <cstring>
#include <vector>

#include "estimation/Estimation.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"
#include "support/EstimationSide.h"
#include "support/RawTable.h"
#include "support/World.h"

namespace {

// Multiples of 1/4: their sums are exact in any order, so the normalised weights are the same
// in every group size and only the step under test can differ.
std::vector<double> quarter_weights(int n) {
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) w[i] = 0.25 * (1 + i % 5);
  return w;
}

struct Side : EstimationSide {
  Side(const Matrix& table, ProcessGroup g)
      : EstimationSide(table, g, quarter_weights(table.rows())) {}
};

// Probabilities that depend only on the row's position in the sample, so every group size gives
// the same design rows.
void set_probabilities(Estimation& e, int first_selected, int first_all) {
  e.selected_probabilities.resize(e.n_sel);
  for (int i = 0; i < e.n_sel; ++i) e.selected_probabilities[i] = 1.0 / (3 + first_selected + i);
  e.all_probabilities.resize(e.n_all);
  for (int i = 0; i < e.n_all; ++i) e.all_probabilities[i] = 1.0 / (5 + first_all + i);
}

TEST(EstimationGroup, SecondStepGathersRowsInTableOrder) {
  const Matrix table = raw_table(random_raw_rows(61, 7, 5));
  Side local(table, ProcessGroup{0, 1, {}});
  Side spread(table, world());
  set_probabilities(local.estimation, 0, 0);
  set_probabilities(spread.estimation, spread.selected_sample.block_start,
                    spread.all_sample.block_start);
  int n_local = 0, n_spread = 0;
  local.estimation.make_x1(1, &n_local);
  spread.estimation.make_x1(1, &n_spread);

  const Vector expected = local.estimation.get_beta_2(n_local);
  const Vector got = spread.estimation.get_beta_2(n_spread);
  ASSERT_EQ(got.size(), expected.size());
  EXPECT_EQ(0, std::memcmp(got.data(), expected.data(), got.size() * sizeof(double)));

  // The rows gathered are the design rows that make_x1 returns, with the selected wages.
  const Matrix rows = local.estimation.make_x1(1, &n_local);
  const Regression fit(0, MPI_Status{}, 1, rows, local.estimation.selected_wages.data(), n_local,
                       rows.cols(), 0, n_local - 1);
  ASSERT_EQ(fit.coefficients.size(), expected.size());
  EXPECT_EQ(0, std::memcmp(fit.coefficients.data(), expected.data(), got.size() * sizeof(double)));
}

TEST(EstimationGroup, ThirdStepTotalsInRankOrder) {
  const Matrix table = raw_table(random_raw_rows(37, 9, 5));
  ProcessGroup g = world();
  Side spread(table, g);
  Estimation& e = spread.estimation;
  set_probabilities(e, spread.selected_sample.block_start, spread.all_sample.block_start);
  int unused = 0;
  e.make_x1_a(1, &unused);
  Vector b(e.design_length);
  for (int j = 0; j < e.design_length; ++j) b[j] = 0.5 / (j + 1);
  std::vector<int> cats(e.n_all);
  for (int i = 0; i < e.n_all; ++i) cats[i] = (spread.all_sample.block_start + i) % 4;
  const double got = e.third_step(b, cats, cats, e.design_length, 1);

  // The same sums formed block by block in rank order, from the whole sample on every process.
  Side local(table, ProcessGroup{0, 1, {}});
  Estimation& whole = local.estimation;
  set_probabilities(whole, 0, 0);
  const Matrix design = whole.make_x1_a(1, &unused);
  const int n = table.rows();
  double num_total = 0, den_total = 0;
  for (int r = 0; r < g.size; ++r) {
    const RowBlock block = block_of(ProcessGroup{r, g.size, {}}, n);
    double num = 0, den = 0;
    for (int i = block.first; i < block.end; ++i) {
      const double w = whole.all_weights[i];
      if (i % 4 >= 1) {
        const double v = Maximize::internal_product(design.row(i), b.data(), whole.design_length);
        num = num + (static_cast<double>(i % 4) * v) * w;
      }
      den = den + w;
    }
    num_total = r == 0 ? num : num_total + num;
    den_total = r == 0 ? den : den_total + den;
  }
  const double expected = num_total / den_total;
  EXPECT_EQ(0, std::memcmp(&got, &expected, sizeof got));
}

}  // namespace
