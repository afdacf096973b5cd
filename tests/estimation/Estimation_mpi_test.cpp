// The collective steps of Estimation in groups of 1 to 4 processes: the second step gathers the
// selected design rows in table order on process 0, and the third step's totals are formed in
// rank order, so both equal in every digit what one process computes over the whole sample.
#include <gtest/gtest.h>
#include <mpi.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "estimation/Estimation.h"
#include "models/Regression.h"
#include "optimiser/Maximize.h"
#include "support/Bits.h"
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

// The gathered rows are the design rows that make_x1 returns with the selected wages, each
// multiplied by the root of its selected weight for the weighted regression and as they are for
// the unweighted one; in either form the group's coefficients are those of one process in every
// digit.
TEST(EstimationGroup, SecondStepGathersRowsInTableOrder) {
  const Matrix table = raw_table(random_raw_rows(61, 7, 5));
  for (bool weighted : {true, false}) {
    SCOPED_TRACE(weighted ? "weighted" : "unweighted");
    Side local(table, ProcessGroup{0, 1, {}});
    Side spread(table, world());
    local.estimation.wage_weights = weighted;
    spread.estimation.wage_weights = weighted;
    set_probabilities(local.estimation, 0, 0);
    set_probabilities(spread.estimation, spread.selected_sample.block_start,
                      spread.all_sample.block_start);
    int n_local = 0, n_spread = 0;
    local.estimation.make_x1(1, &n_local);
    spread.estimation.make_x1(1, &n_spread);

    const Vector expected = local.estimation.get_beta_2(n_local);
    const Vector got = spread.estimation.get_beta_2(n_spread);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(same_bits(got, expected));

    Matrix rows = local.estimation.make_x1(1, &n_local);
    Vector wages = local.estimation.selected_wages;
    if (weighted) {
      for (int t = 0; t < n_local; ++t) {
        const double root = std::sqrt(local.estimation.selected_weights[t]);
        scale_row(rows.row(t), rows.cols(), root);
        wages[t] = wages[t] * root;
      }
    }
    const Regression fit(0, MPI_Status{}, 1, rows, wages.data(), n_local, rows.cols(), 0,
                         n_local - 1);
    ASSERT_EQ(fit.coefficients.size(), expected.size());
    EXPECT_TRUE(same_bits(fit.coefficients, expected));
  }
}

// The table with row i repeated 1 + i % 5 times: the counts that quarter_weights is
// proportional to.
Matrix repeated_rows(const Matrix& table, std::vector<int>* source) {
  int total = 0;
  for (int i = 0; i < table.rows(); ++i) total += 1 + i % 5;
  Matrix out(total, table.cols());
  source->clear();
  for (int i = 0, r = 0; i < table.rows(); ++i) {
    for (int copy = 0; copy <= i % 5; ++copy, ++r) {
      std::copy(table.row(i), table.row(i) + table.cols(), out.row(r));
      source->push_back(i);
    }
  }
  return out;
}

// Position of every raw row in the numbering of the selected rows (-1 when not selected).
std::vector<int> selected_positions(const Matrix& table) {
  std::vector<int> position(table.rows(), -1);
  for (int i = 0, k = 0; i < table.rows(); ++i) {
    if (table(i, 9) > 0 && table(i, 10) > 0) position[i] = k++;
  }
  return position;
}

// Integer weights against repeated rows, in a group of 1 to 4 processes: the weighted wage
// regression of the spread sample is ordinary least squares on the rows repeated as often as
// their weight says. The design rows' centred dummies differ between the two tables (the shares
// are counts of rows), which moves the coefficients but not the column space, so the fits are
// compared by their fitted values on the design rows. Those rows have condition numbers up to
// 1e10, so the fitted values agree to 1e-6, not to the last digit.
TEST(EstimationGroup, WeightedSecondStepFitsAsRepeatedRows) {
  const Matrix table = raw_table(random_raw_rows(300, 13, 5));
  std::vector<int> source;
  const Matrix copies = repeated_rows(table, &source);
  Side spread(table, world());
  EstimationSide repeated(copies, ProcessGroup{0, 1, {}}, std::vector<double>(copies.rows(), 1.0));
  set_probabilities(spread.estimation, spread.selected_sample.block_start,
                    spread.all_sample.block_start);
  // Every copy of a row carries the row's probability.
  const std::vector<int> position = selected_positions(table);
  Estimation& r = repeated.estimation;
  r.selected_probabilities.clear();
  for (int row : source) {
    if (position[row] >= 0) r.selected_probabilities.push_back(1.0 / (3 + position[row]));
  }
  ASSERT_EQ(static_cast<int>(r.selected_probabilities.size()), r.n_sel);
  int n_spread = 0, n_repeated = 0;
  spread.estimation.make_x1(1, &n_spread);
  const Matrix repeated_design = r.make_x1(1, &n_repeated);
  const Vector b_weighted = spread.estimation.get_beta_2(n_spread);
  const Vector b_repeated = r.get_beta_2(n_repeated);

  // Fitted values of each selected row: its own design row times each side's coefficients.
  Side local(table, ProcessGroup{0, 1, {}});
  set_probabilities(local.estimation, 0, 0);
  int n_local = 0;
  const Matrix design = local.estimation.make_x1(1, &n_local);
  const int d = design.cols();
  std::vector<int> first_copy(table.rows(), -1);
  for (int k = 0, c = 0; k < static_cast<int>(source.size()); ++k) {
    if (position[source[k]] < 0) continue;
    if (first_copy[source[k]] < 0) first_copy[source[k]] = c;
    ++c;
  }
  for (int i = 0; i < table.rows(); ++i) {
    if (position[i] < 0) continue;
    const double weighted =
        Maximize::internal_product(design.row(position[i]), b_weighted.data(), d);
    const double plain =
        Maximize::internal_product(repeated_design.row(first_copy[i]), b_repeated.data(), d);
    EXPECT_NEAR(weighted, plain, 1e-6 * std::fmax(1.0, std::fabs(plain))) << "row " << i;
  }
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
  EXPECT_TRUE(same_bits(got, expected));
}

// The third step's weighted mean against the plain mean over the repeated rows. Education codes
// outside 2..6 make every centred dummy 0, so both tables give the same design rows and the two
// means differ only by rounding.
TEST(EstimationGroup, WeightedThirdStepIsTheMeanOverRepeatedRows) {
  std::vector<RawRow> raw = random_raw_rows(90, 5, 5);
  for (RawRow& row : raw) row.education = 1;
  const Matrix table = raw_table(raw);
  std::vector<int> source;
  const Matrix copies = repeated_rows(table, &source);
  Side spread(table, world());
  EstimationSide repeated(copies, ProcessGroup{0, 1, {}}, std::vector<double>(copies.rows(), 1.0));
  Estimation& e = spread.estimation;
  Estimation& r = repeated.estimation;
  set_probabilities(e, spread.selected_sample.block_start, spread.all_sample.block_start);
  r.all_probabilities.clear();
  for (int row : source) r.all_probabilities.push_back(1.0 / (5 + row));
  int unused = 0;
  e.make_x1_a(1, &unused);
  r.make_x1_a(1, &unused);
  ASSERT_EQ(e.design_length, r.design_length);
  Vector b(e.design_length);
  for (int j = 0; j < e.design_length; ++j) b[j] = 0.5 / (j + 1);
  std::vector<int> cats(e.n_all);
  for (int i = 0; i < e.n_all; ++i) cats[i] = (spread.all_sample.block_start + i) % 4;
  std::vector<int> repeated_cats;
  for (int row : source) repeated_cats.push_back(row % 4);

  const double weighted = e.third_step(b, cats, cats, e.design_length, 1);
  const double plain = r.third_step(b, repeated_cats, repeated_cats, r.design_length, 1);
  EXPECT_NEAR(weighted, plain, 1e-12 * std::fabs(plain));
}

}  // namespace
