/*
 * Checks how recode keys are read into closed ranges, how a table of such ranges maps a value, and
 * how strictly numbers are parsed. A value in no range comes back as nullopt or unchanged,
 * depending on the flag given to the constructor, which throws if two ranges share a point.
 */
#include "Recode.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace importer {
namespace {

TEST(RecodeKey, ReadsNumbersAndRangesAndRejectsTheRest) {
  struct Case {
    const char* key;
    bool ok;
    double lo, hi;
  };
  for (const Case& c :
       {Case{"73", true, 73, 73}, Case{"0..72", true, 0, 72}, Case{"-9..-1", true, -9, -1},
        Case{"-9", true, -9, -9}, Case{"1.5", true, 1.5, 1.5}, Case{" 2 .. 5 ", true, 2, 5},
        Case{"5..1", false, 0, 0}, Case{"a..b", false, 0, 0}, Case{"", false, 0, 0},
        Case{"1..", false, 0, 0}, Case{"nan", false, 0, 0}, Case{"inf", false, 0, 0},
        Case{"0...72", false, 0, 0}, Case{"0.5...9", false, 0, 0}, Case{"+-5", false, 0, 0},
        Case{"+5", true, 5, 5}}) {
    double lo = 0, hi = 0;
    EXPECT_EQ(Recode::parse_key(c.key, lo, hi), c.ok) << c.key;
    if (c.ok) {
      EXPECT_EQ(lo, c.lo) << c.key;
      EXPECT_EQ(hi, c.hi) << c.key;
    }
  }
}

TEST(RecodeTable, MapsValuesAndRangesAndDropsOrKeepsTheRest) {
  // Given out of order, which the table has to accept. 72 ends one range and 73 starts the next,
  // so 72.5 lies in neither.
  std::vector<Recode::Entry> entries = {
      {110, 111, 5, "110..111"}, {0, 72, 1, "0..72"}, {73, 73, 2, "73"}, {-9, -1, 0, "-9..-1"}};
  const Recode drop(entries, false);
  const Recode keep(entries, true);
  struct Case {
    double value;
    std::optional<double> dropped, kept;
  };
  for (const Case& c : {Case{0, 1, 1}, Case{72, 1, 1}, Case{72.5, std::nullopt, 72.5},
                        Case{73, 2, 2}, Case{111, 5, 5}, Case{112, std::nullopt, 112},
                        Case{-9, 0, 0}, Case{-10, std::nullopt, -10}}) {
    EXPECT_EQ(drop.apply(c.value), c.dropped) << c.value;
    EXPECT_EQ(keep.apply(c.value), c.kept) << c.value;
  }
  // A long table takes the sorted search; the answers are the same.
  std::vector<Recode::Entry> many;
  // Range k runs from 10k to 10k + 5, both ends included, so 125 closes range 12 (120 to 125) and
  // 127 falls in the gap before 130.
  for (int k = 0; k < 20; ++k) many.push_back({10.0 * k, 10.0 * k + 5, double(k), ""});
  const Recode long_table(many, false);
  EXPECT_EQ(long_table.apply(125), 12);
  EXPECT_EQ(long_table.apply(127), std::nullopt);
  EXPECT_EQ(long_table.apply(-1), std::nullopt);
}

TEST(RecodeTable, RejectsOverlappingEntries) {
  try {
    Recode({{0, 72, 1, "0..72"}, {72, 73, 2, "72..73"}}, false);
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "\"0..72\" and \"72..73\" overlap");
  }
}

TEST(ParseNumber, IsExactAndStrict) {
  double v = 0;
  EXPECT_TRUE(parse_number("0.1", "0.1" + 3, v));
  EXPECT_EQ(v, 0.1);
  // Above 2^53 and not exactly a double; the nearest one is accepted here, whereas a mapping
  // refuses such whole numbers.
  const std::string big = "123456789012345678";
  EXPECT_TRUE(parse_number(big.data(), big.data() + big.size(), v));
  EXPECT_EQ(v, 123456789012345678.0);
  // 1e999 is well formed but overflows a double, and is refused instead of becoming infinity.
  for (const char* bad : {"", " ", "1,5", "12a", "--1", "+-5", "-+5", "++5", "nan", "1e999"}) {
    const std::string s = bad;
    EXPECT_FALSE(parse_number(s.data(), s.data() + s.size(), v)) << bad;
  }
}

}  // namespace
}  // namespace importer
