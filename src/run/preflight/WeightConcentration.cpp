/*
 * Measures how unevenly a weight column spreads over the rows and words a warning when few rows
 * dominate. Both public functions rest on concentration, which finds the largest weight in one
 * pass and sums the scaled weights in a second.
 */
#include "run/preflight/WeightConcentration.h"

#include <cstdio>

namespace {

// A tenth: the weights then hold less information than a tenth of the rows unweighted would.
constexpr double kSmallestShareOfRows = 0.1;

struct Concentration {
  double effective = 0.0;
  double largest_share = 0.0;
  int largest_row = -1;
};

Concentration concentration(const Matrix& t, int column) {
  Concentration c;
  double largest = 0.0;
  for (int i = 0; i < t.rows(); ++i) {
    if (t(i, column) > largest) {
      largest = t(i, column);
      c.largest_row = i;
    }
  }
  // No row, or no weight above 0, leaves largest_row at -1, which the warning takes as nothing to
  // report; it also prevents a division by 0.
  if (!(largest > 0)) return c;
  double sum = 0.0;
  double squares = 0.0;
  for (int i = 0; i < t.rows(); ++i) {
    const double w = t(i, column) / largest;
    sum += w;
    squares += w * w;
  }
  // The scale cancels in this ratio, and the largest weight itself became 1, hence its share 1 /
  // sum. One weight of 1,000 with 5,000 weights of 1 gives sum 6 and squares 1.005: an effective
  // size of 35.8 and a share of 16.7%.
  c.effective = sum * sum / squares;
  c.largest_share = 1.0 / sum;
  return c;
}

}  // namespace

double effective_sample_size(const Matrix& table, int column) {
  return concentration(table, column).effective;
}

std::string weight_concentration_warning(const Matrix& table, int column, const RowLine& line_of,
                                         const std::string& path) {
  if (table.rows() == 0 || column < 0 || column >= table.cols()) return {};
  const Concentration c = concentration(table, column);
  if (c.largest_row < 0 || c.effective >= kSmallestShareOfRows * table.rows()) return {};
  char numbers[160];
  std::snprintf(numbers, sizeof numbers,
                "the effective sample size (sum w)^2 / sum w^2 is %.1f of %d rows, and the "
                "largest weight, on line %d, is %.1f%% of the total",
                c.effective, table.rows(), line_of(c.largest_row), 100.0 * c.largest_share);
  return path + ": survey weights (column " + std::to_string(column) +
         "): a few rows carry most of the weight: " + numbers +
         "; the estimates rest mostly on those rows (check the weight column and its scale)";
}
