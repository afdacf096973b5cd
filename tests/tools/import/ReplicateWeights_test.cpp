/*
 * Checks how replicate weight names are found: match_pattern picks them from an extract's
 * variables, valid_pattern judges a pattern alone, and expand_range writes out the names between
 * two ends. The matcher and the expander return the names and take a fault string from the caller;
 * a failure gives an empty list, and success leaves the string empty.
 */
#include "ReplicateWeights.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/CaseName.h"

namespace importer {
namespace {

using Names = std::vector<std::string>;

// A pattern resolved against an extract's variable names: the replicates in the order of their
// numbers, whatever the order of the columns, or the fault.
struct PatternCase {
  const char* name;
  std::string pattern;
  Names variables;
  Names replicates;  // empty: a fault is expected
  std::string fault;
  friend void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }
};

class Pattern : public testing::TestWithParam<PatternCase> {};

TEST_P(Pattern, OrdersByTheNumberOrNamesTheFault) {
  const PatternCase& c = GetParam();
  std::string fault;
  // The call fills fault, so the check of it has to come second. Where a fault is expected, the
  // empty replicates list also shows that no partial result is returned.
  EXPECT_EQ(match_pattern(c.pattern, c.variables, fault), c.replicates);
  EXPECT_EQ(fault, c.fault);
}

// A series may start at 0, as W0_P does, so a gap is judged between the lowest and highest number
// found: 1, 2, 4, 5 lacks 3. Numbers are compared by value, so RW1 and RW01 clash at 1. RW100001
// is one past the limit of 100000 and is reported for that, not for the gap after RW1.
INSTANTIATE_TEST_SUITE_P(
    Cases, Pattern,
    testing::Values(
        // Sorted as text (1, 10, 11, 2, ...) in the extract, by number in the tables; REPWT and
        // the household weights REPWT1.. are not person weights REPWTP.., and the * is digits.
        PatternCase{
            "sorted as text",
            "REPWTP*",
            {"YEAR", "REPWTP1", "REPWTP10", "REPWTP11", "REPWTP2", "REPWTP3", "REPWTP4", "REPWTP5",
             "REPWTP6", "REPWTP7", "REPWTP8", "REPWTP9", "REPWTP", "REPWT1", "REPWTPX", "REPWTP1A"},
            {"REPWTP1", "REPWTP2", "REPWTP3", "REPWTP4", "REPWTP5", "REPWTP6", "REPWTP7", "REPWTP8",
             "REPWTP9", "REPWTP10", "REPWTP11"},
            ""},
        PatternCase{"text after the number",
                    "W*_P",
                    {"W2_P", "W0_P", "W1_P", "W1_H"},
                    {"W0_P", "W1_P", "W2_P"},
                    ""},
        PatternCase{
            "padded numbers", "RW*", {"RW002", "RW001", "RW003"}, {"RW001", "RW002", "RW003"}, ""},
        PatternCase{"no match", "REPWTP*", {"REPWT1", "REPWT2"}, {}, "no variable matches it"},
        PatternCase{"one match",
                    "RW*",
                    {"RW1", "AGE"},
                    {},
                    "only RW1 matches it, and the estimator needs at least 2 replicate weights"},
        PatternCase{"a gap",
                    "RW*",
                    {"RW1", "RW2", "RW4", "RW5"},
                    {},
                    "the matching variables run from RW1 to RW5 without replicate number 3 (RW2 "
                    "is followed by RW4); the variance formulas need every replicate of the "
                    "series"},
        PatternCase{"one number twice",
                    "RW*",
                    {"RW1", "RW01", "RW2"},
                    {},
                    "variables RW1 and RW01 both give replicate number 1"},
        PatternCase{"a number beyond the estimator's",
                    "RW*",
                    {"RW1", "RW100001"},
                    {},
                    "variable RW100001 numbers a replicate beyond 100000"}),
    case_name);

// Text on either side of the star will do, as in *_REP; a star with no text at all is refused.
TEST(Pattern, IsOneStarAfterSomeText) {
  EXPECT_TRUE(valid_pattern("REPWTP*"));
  EXPECT_TRUE(valid_pattern("*_REP"));
  EXPECT_FALSE(valid_pattern("*"));
  EXPECT_FALSE(valid_pattern("REPWTP"));
  EXPECT_FALSE(valid_pattern("R*W*"));
}

TEST(Range, ExpandsThePaddedOrPlainNumbers) {
  std::string fault;
  EXPECT_EQ(expand_range("W8", "W11", fault), (Names{"W8", "W9", "W10", "W11"}));
  EXPECT_EQ(expand_range("W098", "W100", fault), (Names{"W098", "W099", "W100"}));
  EXPECT_EQ(expand_range("W0", "W1", fault), (Names{"W0", "W1"}));  // a lone 0 is no padding
  // Checked before the failing calls below, which share the variable.
  EXPECT_EQ(fault, "");
  EXPECT_TRUE(expand_range("W", "W4", fault).empty());
  // The number is too large for 64 bits, so it has to be turned down instead of wrapping round to
  // a smaller one.
  EXPECT_TRUE(expand_range("W1", "W999999999999999999999", fault).empty());
}

}  // namespace
}  // namespace importer
