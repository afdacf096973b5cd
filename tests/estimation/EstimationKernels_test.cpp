// The fast row passes of the estimation steps give exactly the bits of the plain loops: compared
// bit for bit over row counts around the block width of 8, widths around multiples of 4 and rows
// longer than the entries read.
#include "estimation/EstimationKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "estimation/EstimationKernelsAvx2.h"
#include "foundation/CpuFeatures.h"
#include "support/Bits.h"

namespace {

constexpr int kRowCounts[] = {0, 1, 7, 8, 9, 23, 69};

// n rows of ld values on mixed scales (a constant first, indicators, wide continuous values), so
// that the sums round differently in any other order.
Matrix make_rows(int n, int ld, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix x(n, ld);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < ld; ++j) {
      const double v = u(engine);
      x(i, j) = j == 0 ? 1.0 : (j % 3 == 1 ? (v > 0 ? 1.0 : 0.0) : v * (1 + 40 * (j % 5)));
    }
  }
  return x;
}

// k threshold logits whose intercepts increase, so that the probabilities mostly rise with j.
Matrix make_set(int k, int kz, unsigned seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  Matrix set(k, kz);
  for (int j = 0; j < k; ++j) {
    set(j, 0) = -2.0 + 0.9 * j;
    for (int c = 1; c < kz; ++c) set(j, c) = 0.05 * u(engine) / (1 + c % 7);
  }
  return set;
}

#if defined(__x86_64__)

class EstimationKernels : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
  }
};

TEST_F(EstimationKernels, ThresholdProbabilitiesMatchThePlainLoop) {
  for (int kz : {1, 3, 4, 5, 44}) {
    for (int n : kRowCounts) {
      SCOPED_TRACE(testing::Message() << "kz " << kz << " rows " << n);
      const int ld = kz + 3;
      const Matrix z = make_rows(n, ld, 7 * kz + n);
      const Matrix set = make_set(6, kz, kz);
      std::vector<int> category(n);
      for (int i = 0; i < n; ++i) category[i] = (i * 5 + i / 3) % 6;  // 0 included
      Vector hi(n, -1), lo(n, -1), hi_ref(n, -2), lo_ref(n, -2), hi_only(n, -3);
      const RowsView rows = RowsView(z).leading(kz);
      avx2::threshold_probabilities(rows, category.data(), set, hi.data(), lo.data());
      reference::threshold_probabilities(rows, category.data(), set, hi_ref.data(), lo_ref.data());
      avx2::threshold_probabilities(rows, category.data(), set, hi_only.data(), nullptr);
      EXPECT_TRUE(same_bits(hi, hi_ref));
      EXPECT_TRUE(same_bits(lo, lo_ref));
      EXPECT_TRUE(same_bits(hi_only, hi_ref));
    }
  }
}

// PIT values that land in every category, exactly on a threshold probability, above every
// threshold and not a number; sets of 0, 1 and 5 thresholds.
TEST_F(EstimationKernels, HoursCategoriesMatchThePlainLoop) {
  for (int kz : {3, 4, 5, 44}) {
    for (int k_prime : {0, 1, 5}) {
      for (int n : kRowCounts) {
        SCOPED_TRACE(testing::Message() << "kz " << kz << " K' " << k_prime << " rows " << n);
        const int ld = kz + 1;
        const Matrix z = make_rows(n, ld, 3 * kz + n);
        const RowsView rows = RowsView(z).leading(kz);
        const Matrix set = make_set(k_prime, kz, kz + 11);
        std::mt19937 engine(n + k_prime);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        Vector pit(n);
        for (int i = 0; i < n; ++i) {
          pit[i] = u(engine);
          if (i % 11 == 3) pit[i] = std::numeric_limits<double>::quiet_NaN();
          if (i % 11 == 5) pit[i] = 1.0;
          if (i % 11 == 7 && k_prime > 0) {
            Vector one(n);
            const int c = i % k_prime;
            std::vector<int> cat(n, c);
            reference::threshold_probabilities(rows, cat.data(), set, one.data(), nullptr);
            pit[i] = one[i];  // exactly Lambda(z . b_c): qualifies at c at the latest
          }
        }
        std::vector<int> got(n, -7), expected(n, -8);
        avx2::hours_categories(rows, pit.data(), set, k_prime, got.data());
        reference::hours_categories(rows, pit.data(), set, k_prime, expected.data());
        EXPECT_EQ(got, expected);
        if (k_prime == 5 && n > 20) {
          // The table reaches more than the first and the last category.
          int middle = 0;
          for (int c : expected) middle += c > 0 && c < k_prime;
          EXPECT_GT(middle, 0);
        }
      }
    }
  }
}

// Degree 1 (d = 2 kx), degree 3 (d = 2 kx + 2) and lengths that stop inside the X part or the
// p x part; rows that are not needed, alone and as whole blocks of 8.
TEST_F(EstimationKernels, DesignRowProductsMatchThePlainLoop) {
  for (int kx : {1, 3, 4, 5, 39}) {
    for (int d : {2 * kx, 2 * kx + 2, kx + (kx + 1) / 2, kx > 2 ? kx - 2 : 1}) {
      for (int n : kRowCounts) {
        SCOPED_TRACE(testing::Message() << "kx " << kx << " d " << d << " rows " << n);
        const int ld = kx + 5;
        const Matrix x = make_rows(n, ld, 5 * kx + d + n);
        Vector p(n), b(d);
        std::vector<unsigned char> needed(n);
        for (int i = 0; i < n; ++i) {
          p[i] = 1.0 / (2 + i % 9);
          needed[i] = (i % 5 != 2) && (i < 8 || i >= 16);  // rows 8..15 are not needed
        }
        for (int j = 0; j < d; ++j) b[j] = (j % 2 ? 0.3 : -1.7) / (1 + j % 6) + 0.01 * j;
        Vector got(n, -1), expected(n, -2);
        const RowsView rows = RowsView(x).leading(kx);
        avx2::design_row_products(rows, p.data(), b, needed.data(), got.data());
        reference::design_row_products(rows, p.data(), b, needed.data(), expected.data());
        for (int i = 0; i < n; ++i) {
          if (needed[i]) {
            EXPECT_TRUE(same_bits(got[i], expected[i])) << i;
          }
        }
        Vector all_rows(n, -3);
        avx2::design_row_products(rows, p.data(), b, nullptr, all_rows.data());
        for (int i = 0; i < n; ++i) {
          EXPECT_TRUE(same_bits(all_rows[i], design_row_product(x.row(i), kx, p[i], b))) << i;
        }
      }
    }
  }
}

#endif

// The design-row product is the dot product over the design row as the design rows hold it.
TEST(EstimationKernelsPlain, DesignRowProductIsTheDotProductOverTheStoredRow) {
  const int kx = 5, degree = 3, d = 2 * kx + degree - 1;
  const Matrix x = make_rows(1, kx, 1);
  const double p = 0.37;
  Vector row(d), b(d);
  for (int j = 0; j < kx; ++j) {
    row[j] = x(0, j);
    row[kx + j] = p * x(0, j);
  }
  row[2 * kx] = p * p;
  row[2 * kx + 1] = p * p * p;
  double expected = 0.0;
  for (int j = 0; j < d; ++j) {
    b[j] = 0.1 * (j + 1) - 0.45;
    expected += row[j] * b[j];
  }
  EXPECT_TRUE(same_bits(design_row_product(x.row(0), kx, p, b), expected));
}

}  // namespace
