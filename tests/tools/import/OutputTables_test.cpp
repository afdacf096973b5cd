/*
 * Compares the row writer's number text with that of std::to_chars over special values, whole
 * numbers and random ones, then checks the layout of one row. Both helpers build their string from
 * the end pointer they get back, so no terminator is needed in the buffer.
 */
#include "OutputTables.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace importer {
namespace {

std::string library(double v) {
  char buffer[32];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
}

std::string ours(double v) {
  char buffer[32];
  return std::string(buffer, write_shortest(buffer, v));
}

// The integer shortcut must write exactly what std::to_chars writes, including where scientific
// notation is shorter (100000 is "1e+05") and at the ends of the exact integers.
TEST(WriteShortest, WritesWhatToCharsWrites) {
  std::vector<double> values = {0.0,
                                -0.0,
                                1,
                                -1,
                                10,
                                100000,
                                -100000,
                                120000,
                                1e15,
                                1e16,
                                2e22,
                                0.5,
                                1e-7,
                                19.228846153846153,
                                9007199254740991.0,
                                9007199254740992.0,
                                -9007199254740991.0,
                                std::nan(""),
                                INFINITY};
  for (int k = 0; k <= 200000; ++k) values.push_back(k);
  // Trailing zeros decide the notation: 12 * 10^4 stays 120000 (6 characters against 7 for
  // 1.2e+05), while 10^5 becomes 1e+05.
  for (int e = 0; e <= 16; ++e) {
    for (int m = 1; m <= 99; ++m) values.push_back(m * std::pow(10.0, e));
  }
  std::mt19937_64 draws(3);
  for (int k = 0; k < 200000; ++k) {
    // A draw shifted right by 11 has 53 bits and fits a double exactly; dividing it by 2^0 to 2^52
    // and flooring spreads the whole numbers over the magnitudes below 2^53.
    values.push_back(std::floor(std::ldexp(double(draws() >> 11), -int(draws() % 53))));
  }
  // Text is compared because, as doubles, NaN never equals itself and -0.0 equals 0.0. ASSERT
  // stops at the first mismatch.
  for (double v : values) ASSERT_EQ(ours(v), library(v)) << v;
}

TEST(FormatRow, EveryValueFollowedByATabAndTheRowByANewline) {
  const double row[] = {1990, 2, 1, 3, 45, 16, 3, 0, 0, 26, 20, 9999, 19.228846153846153};
  EXPECT_EQ(format_row(row, 13),
            "1990\t2\t1\t3\t45\t16\t3\t0\t0\t26\t20\t9999\t19.228846153846153\t\n");
}

}  // namespace
}  // namespace importer
