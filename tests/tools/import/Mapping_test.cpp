/*
 * Checks that a TOML mapping becomes a Mapping with the expected roles, filters, price index and
 * survey design, or is refused with an exact message. Good input comes from example files through
 * read_mapping and from strings through parse_mapping, whose second argument is the file name that
 * messages begin with. Malformed input is a table of texts built on shared prefixes of fixed
 * length; one parameterised test parses them and compares the InputError's message. Changing a
 * prefix therefore shifts the line numbers that many cases expect.
 */
#include "Mapping.h"

#include <gtest/gtest.h>

#include <string>

#include "data/InputError.h"
#include "support/CaseName.h"

namespace importer {
namespace {

const std::string kExample = EARNDECOMP_SOURCE_DIR "/docs/examples/cps-asec.toml";

// Guards the example file as much as the reader: an edit to the names, codes or caps quoted here
// fails this test.
TEST(Mapping, ReadsTheShippedExample) {
  const Mapping m = read_mapping(kExample);
  EXPECT_EQ(m[Role::kYear].variable, "YEAR");
  // A role without a recode leaves the member empty, which differs from a table that maps codes to
  // themselves: gender 2 stays 2, but an unlisted 3 becomes nullopt.
  EXPECT_FALSE(m[Role::kYear].recode);
  EXPECT_EQ(m[Role::kGender].recode->apply(2), 2);
  EXPECT_EQ(m[Role::kGender].recode->apply(3), std::nullopt);
  // ASSERT rather than EXPECT, because filters[0] would read past the end if the filter were
  // absent.
  ASSERT_EQ(m.filters.size(), 1u);
  EXPECT_EQ(m.filters[0].variable, "AGE");
  EXPECT_EQ(m.filters[0].lo, 16);
  EXPECT_EQ(m.filters[0].hi, 64);
  // An entry in the table wins over other = "keep": 999 is listed and becomes 0, while 40 is not
  // and passes through unchanged.
  EXPECT_EQ(m[Role::kWeeklyHours].recode->apply(999), 0);
  EXPECT_EQ(m[Role::kWeeklyHours].recode->apply(40), 40);  // other = "keep"
  // Missing codes are kept apart from the recode and held as doubles; a whole number this far
  // below 2^53 is stored exactly, so comparing with == is exact too.
  EXPECT_EQ(m[Role::kEarnings].missing_numbers, std::vector<double>{99999998});
  EXPECT_EQ(m[Role::kHourlyWage].derivation, Derivation::kWageFromEarnings);
  // A derived role can still carry a cap: experience is worked out from age and limited to 45.
  EXPECT_EQ(m[Role::kExperience].derivation, Derivation::kExperienceFromAge);
  EXPECT_EQ(m[Role::kExperience].cap, 45);
  EXPECT_EQ(m[Role::kEducation].recode->apply(111), 5);
  EXPECT_EQ(m[Role::kSchooling].recode->apply(100), 15);
  EXPECT_EQ(m[Role::kChildren].cap, 3);
  EXPECT_EQ(m[Role::kWeight].variable, "ASECWT");
  EXPECT_FALSE(m.deflate.enabled());
}

TEST(Mapping, ReadsThePriceIndexAndItsBaseYear) {
  // Leaves out age, schooling and weight, which may be absent as long as nothing derived or
  // replicated asks for them. Experience is read from a variable here, since deriving it needs
  // both age and schooling.
  const std::string roles =
      "[source]\nyear = \"Y\"\ngender = \"S\"\n[columns]\nweeks = \"W\"\nweekly_hours = \"H\"\n"
      "earnings = \"E\"\nhourly_wage = { from = \"earnings\" }\neducation = \"ED\"\n"
      "region = \"R\"\ngroup = \"G\"\nchildren = \"C\"\nmarried = \"M\"\nnonwhite = \"N\"\n"
      "experience = \"X\"\n";
  Mapping m = parse_mapping(roles + "[deflate]\n1990 = 50\n1991 = 100.5\n", "m.toml");
  EXPECT_EQ(m.deflate.base, 1991);  // the latest year unless base says otherwise
  // The index keeps the figures as written, not ratios to the base: the factor for 1990 would be
  // index[1991] / index[1990] = 100.5 / 50 = 2.01, yet 50 is what is stored.
  EXPECT_EQ(m.deflate.index.at(1990), 50);
  m = parse_mapping(roles + "[deflate]\nbase = 1990\n1990 = 50\n1991 = 100.5\n", "m.toml");
  EXPECT_EQ(m.deflate.base, 1990);
  // A role left out can still be looked up; mapped tells it apart from one that was given.
  EXPECT_FALSE(m[Role::kWeight].mapped);
}

// Each malformed mapping names the file, the line and the key at fault.
struct BadMapping {
  const char* name;
  // Some texts lack required roles besides their main fault: the "filter" cases have no [columns]
  // at all, and "role" has no experience. They still expect the message of the faulty key, so
  // faults in what is written are reported before what is left out.
  std::string text;
  // Compared in full, so it fixes the wording as well. "derived needs" and "not mapped" expect no
  // line number, because what they complain of is a role absent from the text.
  std::string message;
  // gtest finds this by argument-dependent lookup when it prints a parameter; without it the
  // struct would be dumped as raw bytes.
  friend void PrintTo(const BadMapping& c, std::ostream* os) { *os << c.name; }
};

class MappingError : public testing::TestWithParam<BadMapping> {};

const std::string kSource = "[source]\nyear = \"Y\"\ngender = \"S\"\n";
const std::string kColumns =
    "[columns]\nweeks = \"W\"\nweekly_hours = \"H\"\nearnings = \"E\"\n"
    "hourly_wage = { from = \"earnings\" }\neducation = \"ED\"\nregion = \"R\"\ngroup = \"G\"\n"
    "children = \"C\"\nmarried = \"M\"\nnonwhite = \"N\"\n";

// The roles above with a survey weight, then [design] (line 17).
const std::string kWeighted = "experience = \"X\"\nweight = \"WT\"\n[design]\n";

// A try block is used because the message matters as well as the type. An exception of another
// type is not caught here, and gtest counts it as a failure.
TEST_P(MappingError, NamesFileLineAndKey) {
  try {
    parse_mapping(GetParam().text, "m.toml");
    // Reached only if the mapping was accepted. FAIL returns from the test instead of throwing, so
    // the catch below does not swallow it.
    FAIL() << "no error";
  } catch (const InputError& e) {
    EXPECT_EQ(e.message(), GetParam().message);
  }
}

// Some values are chosen by arithmetic. 4294969272 is 2^32 + 1976, so narrowing the base to a
// 32-bit int before the check would turn it into the listed year 1976. 9007199254740993 is 2^53 +
// 1 and would round to 2^53. The keep bound -9007199254740995 is also below 16, yet the message
// about exactness is expected, so that check comes before the one on direction. 1e300 / 1e-300
// overflows to inf although both indexes are finite and positive. gtest requires the names from
// case_name to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, MappingError,
    testing::Values(
        BadMapping{"syntax", kSource + "[columns\n",
                   "m.toml: line 4: Error while parsing table header: expected ']', saw '\\n'"},
        BadMapping{"section", kSource + "[colums]\n",
                   "m.toml: line 4: colums: unknown section; the sections are [source], [columns], "
                   "[deflate] and [design]"},
        BadMapping{"role", kSource + kColumns + "educaton = \"ED\"\n",
                   "m.toml: line 15: columns.educaton: unknown role; the roles are age, schooling, "
                   "earnings, group, children, weeks, weekly_hours, hourly_wage, education, "
                   "region, married, nonwhite, experience, weight"},
        BadMapping{"entry", kSource + kColumns + "experience = { var = \"X\", recod = {} }\n",
                   "m.toml: line 15: columns.experience.recod: unknown entry; a role holds var or "
                   "from, recode, other, missing, cap"},
        BadMapping{"range key",
                   kSource + kColumns + "experience = { var = \"X\", recode = { \"0..x\" = 1 } }\n",
                   "m.toml: line 15: columns.experience.recode.\"0..x\": a recode key is a number "
                   "or a range \"a..b\" with a <= b, quoted"},
        BadMapping{"dotted key",
                   kSource + kColumns + "experience = { var = \"X\", recode = { 1.5 = 1 } }\n",
                   "m.toml: line 15: columns.experience.recode.\"1\": a key with a dot must be "
                   "quoted (\"1.5\" = ...)"},
        BadMapping{"overlap",
                   kSource + kColumns +
                       "experience = { var = \"X\", recode = { \"0..10\" = 1, \"10..20\" = 2 } }\n",
                   "m.toml: line 15: columns.experience.recode: \"0..10\" and \"10..20\" overlap"},
        BadMapping{"other",
                   kSource + kColumns +
                       "experience = { var = \"X\", recode = { \"1\" = 1 }, other = \"yes\" }\n",
                   "m.toml: line 15: columns.experience.other: must be \"keep\" or \"drop\""},
        BadMapping{"var and from",
                   kSource + kColumns + "experience = { var = \"X\", from = \"age\" }\n",
                   "m.toml: line 15: columns.experience: needs exactly one of var = \"NAME\" and "
                   "from = ..."},
        BadMapping{"derivation", kSource + kColumns + "experience = { from = \"earnings\" }\n",
                   "m.toml: line 15: columns.experience.from: only hourly_wage = { from = "
                   "\"earnings\" } and experience = { from = \"age\" } are derived"},
        BadMapping{"derived needs",
                   kSource + kColumns + "experience = { from = \"age\" }\nage = \"A\"\n",
                   "m.toml: columns.experience: derived from age needs columns.schooling as well"},
        BadMapping{"not mapped", kSource + kColumns,
                   "m.toml: columns.experience: not mapped; every table needs it"},
        BadMapping{"filter", "[source]\nyear = \"Y\"\ngender = \"S\"\nkeep = { AGE = [64, 16] }\n",
                   "m.toml: line 4: source.keep.AGE: the range runs downwards"},
        BadMapping{"filter shape", "[source]\nyear = \"Y\"\ngender = \"S\"\nkeep = { AGE = 16 }\n",
                   "m.toml: line 4: source.keep.AGE: must be a range [lo, hi] of two numbers"},
        BadMapping{
            "deflate year", kSource + kColumns + "experience = \"X\"\n[deflate]\nyear1990 = 50\n",
            "m.toml: line 17: deflate.year1990: a key of [deflate] is a year (1000..9999) or base"},
        BadMapping{"deflate base",
                   kSource + kColumns + "experience = \"X\"\n[deflate]\nbase = 1980\n1990 = 50\n",
                   "m.toml: line 17: deflate.base: must be one of the years of the index"},
        BadMapping{"deflate index",
                   kSource + kColumns + "experience = \"X\"\n[deflate]\n1990 = 0\n",
                   "m.toml: line 17: deflate.1990: the price index must be a positive number"},
        // Numbers a double cannot hold, or that compare false with every value, are refused
        // by key rather than read as another number or never applied.
        BadMapping{"inexact recode target",
                   kSource + kColumns +
                       "experience = { var = \"X\", recode = { \"999\" = 9007199254740993 } }\n",
                   "m.toml: line 15: columns.experience.recode.\"999\": 9007199254740993 cannot be "
                   "held exactly as a double (integers beyond 2^53 = 9007199254740992 are "
                   "rounded); write a number a double can hold"},
        BadMapping{"inexact keep bound",
                   "[source]\nyear = \"Y\"\ngender = \"S\"\nkeep = { AGE = [16, "
                   "-9007199254740995] }\n",
                   "m.toml: line 4: source.keep.AGE: -9007199254740995 cannot be held exactly as a "
                   "double (integers beyond 2^53 = 9007199254740992 are rounded); write a number a "
                   "double can hold"},
        BadMapping{"inexact cap",
                   kSource + kColumns + "experience = { var = \"X\", cap = 9223372036854775807 }\n",
                   "m.toml: line 15: columns.experience.cap: 9223372036854775807 cannot be held "
                   "exactly as a double (integers beyond 2^53 = 9007199254740992 are rounded); "
                   "write a number a double can hold"},
        BadMapping{"nan cap", kSource + kColumns + "experience = { var = \"X\", cap = nan }\n",
                   "m.toml: line 15: columns.experience.cap: the cap must be a finite number"},
        BadMapping{"nan missing code",
                   kSource + kColumns + "experience = { var = \"X\", missing = [1, nan] }\n",
                   "m.toml: line 15: columns.experience.missing: a missing code must be a finite "
                   "number"},
        BadMapping{
            "three dots",
            kSource + kColumns + "experience = { var = \"X\", recode = { \"0...72\" = 1 } }\n",
            "m.toml: line 15: columns.experience.recode.\"0...72\": a recode key is a "
            "number or a range \"a..b\" with a <= b, quoted"},
        BadMapping{
            "two signs",
            kSource + kColumns + "experience = { var = \"X\", recode = { \"+-5\" = 1 } }\n",
            "m.toml: line 15: columns.experience.recode.\"+-5\": a recode key is a number or "
            "a range \"a..b\" with a <= b, quoted"},
        BadMapping{"infinite index",
                   kSource + kColumns + "experience = \"X\"\n[deflate]\n1976 = inf\n",
                   "m.toml: line 17: deflate.1976: the price index must be a finite number"},
        BadMapping{"factor beyond the double range",
                   kSource + kColumns +
                       "experience = \"X\"\n[deflate]\nbase = 1990\n1990 = 1e300\n1991 = 1e-300\n",
                   "m.toml: line 19: deflate.1991: index[base] / index[1991] = 1e+300 / 1e-300 = "
                   "inf is not a usable factor; give indexes of comparable size"},
        BadMapping{
            "base beyond int",
            kSource + kColumns + "experience = \"X\"\n[deflate]\nbase = 4294969272\n1976 = 50\n",
            "m.toml: line 17: deflate.base: must be one of the years of the index"},
        // [design]: lines 16 on, after experience (line 15) and the weight (line 16 where given).
        BadMapping{"design entry",
                   kSource + kColumns + "experience = \"X\"\n[design]\npsu = \"P\"\n",
                   "m.toml: line 17: design.psu: unknown entry; [design] holds cluster, stratum "
                   "and replicate_weights"},
        BadMapping{"empty design", kSource + kColumns + "experience = \"X\"\n[design]\n",
                   "m.toml: line 16: design: names nothing; give cluster, stratum or "
                   "replicate_weights"},
        BadMapping{"replicate weights without a weight",
                   kSource + kColumns +
                       "experience = \"X\"\n[design]\nreplicate_weights = { pattern = \"RW*\" }\n",
                   "m.toml: line 17: design.replicate_weights: replicate weights need the "
                   "full-sample survey weight as well: map columns.weight"},
        BadMapping{"pattern without a star",
                   kSource + kColumns + kWeighted + "replicate_weights = { pattern = \"RW\" }\n",
                   "m.toml: line 18: design.replicate_weights.pattern: a pattern holds one * for "
                   "the replicate's number, after the name's text (\"REPWTP*\")"},
        BadMapping{"pattern of two stars",
                   kSource + kColumns + kWeighted + "replicate_weights = { pattern = \"R*W*\" }\n",
                   "m.toml: line 18: design.replicate_weights.pattern: a pattern holds one * for "
                   "the replicate's number, after the name's text (\"REPWTP*\")"},
        BadMapping{"pattern and range",
                   kSource + kColumns + kWeighted +
                       "replicate_weights = { pattern = \"RW*\", from = \"RW1\", to = \"RW4\" }\n",
                   "m.toml: line 18: design.replicate_weights: needs either pattern = \"NAME*\" "
                   "or both from and to"},
        BadMapping{"range without its end",
                   kSource + kColumns + kWeighted + "replicate_weights = { from = \"RW1\" }\n",
                   "m.toml: line 18: design.replicate_weights: needs either pattern = \"NAME*\" "
                   "or both from and to"},
        BadMapping{"range of two names",
                   kSource + kColumns + kWeighted +
                       "replicate_weights = { from = \"RW1\", to = \"PW4\" }\n",
                   "m.toml: line 18: design.replicate_weights: from and to must be the same name "
                   "followed by a number up to 100000 (\"REPWTP1\" and \"REPWTP160\")"},
        BadMapping{"range downwards",
                   kSource + kColumns + kWeighted +
                       "replicate_weights = { from = \"RW4\", to = \"RW4\" }\n",
                   "m.toml: line 18: design.replicate_weights: the range must run upwards over at "
                   "least 2 replicate weights"},
        BadMapping{"range padded at one end",
                   kSource + kColumns + kWeighted +
                       "replicate_weights = { from = \"RW01\", to = \"RW160\" }\n",
                   "m.toml: line 18: design.replicate_weights: \"RW01\" pads its number to 2 "
                   "digits, \"RW160\" does not"},
        BadMapping{"one listed replicate weight",
                   kSource + kColumns + kWeighted + "replicate_weights = [\"RW1\"]\n",
                   "m.toml: line 18: design.replicate_weights: the estimator needs at least 2 "
                   "replicate weights"},
        BadMapping{"derived cluster",
                   kSource + kColumns + kWeighted + "cluster = { from = \"age\" }\n",
                   "m.toml: line 18: design.cluster.from: only hourly_wage = { from = "
                   "\"earnings\" } and experience = { from = \"age\" } are derived"}),
    case_name);

// The three ways of naming replicate weights end up differently: a range is expanded to names at
// once, a list is taken in its own order, and a pattern stays text, since the columns it has to
// match are not known from the mapping alone.
TEST(Mapping, NamesTheReplicateWeightsByPatternRangeOrList) {
  // The text ends just after the [design] header, so keys appended to it belong to that section.
  // It maps the survey weight because replicate weights are refused without one.
  const std::string head = kSource + kColumns + kWeighted;
  Mapping m =
      parse_mapping(head +
                        "replicate_weights = { from = \"REPWTP1\", to = \"REPWTP160\", "
                        "missing = [-1, \"NA\"] }\ncluster = { var = \"PSU\", missing = [0] }\n",
                    "m.toml");
  // A reference into m: once m is assigned again below, r shows the new mapping, so the checks of
  // this range have to come before that.
  const ReplicateWeights& r = m.design.replicates;
  EXPECT_EQ(r.naming, ReplicateWeights::Naming::kRange);
  // Both ends count, so 1 to 160 gives 160 names and number n sits at index n - 1. The assertion
  // stops the test before names[159] could run past the end.
  ASSERT_EQ(r.names.size(), 160u);
  EXPECT_EQ(r.names[0], "REPWTP1");
  EXPECT_EQ(r.names[9], "REPWTP10");
  EXPECT_EQ(r.names[159], "REPWTP160");
  // One missing list may mix numbers and strings; they are split by type, -1 into missing_numbers
  // and "NA" into missing_texts.
  EXPECT_EQ(r.codes.missing_numbers, std::vector<double>{-1});
  EXPECT_EQ(r.codes.missing_texts, std::vector<std::string>{"NA"});
  EXPECT_EQ(m.design.cluster.variable, "PSU");
  EXPECT_EQ(m.design.cluster.missing_numbers, std::vector<double>{0});
  // Cluster and stratum are independent: giving one leaves the other unmapped without an error.
  EXPECT_FALSE(m.design.stratum.mapped);

  // The leading zeros set a width of 3 digits, which holds across the step from 9 to 10: W009 is
  // followed by W010, not W10.
  m = parse_mapping(head + "replicate_weights = { from = \"W008\", to = \"W011\" }\n", "m.toml");
  EXPECT_EQ(m.design.replicates.names, (std::vector<std::string>{"W008", "W009", "W010", "W011"}));
  m = parse_mapping(head + "replicate_weights = [\"B\", \"A\"]\nstratum = \"S\"\n", "m.toml");
  EXPECT_EQ(m.design.replicates.names, (std::vector<std::string>{"B", "A"}));  // as listed
  EXPECT_EQ(m.design.stratum.variable, "S");

  m = read_mapping(EARNDECOMP_SOURCE_DIR "/docs/examples/cps-asec-replicates.toml");
  EXPECT_EQ(m.design.replicates.naming, ReplicateWeights::Naming::kPattern);
  EXPECT_EQ(m.design.replicates.pattern, "REPWTP*");
  EXPECT_FALSE(read_mapping(kExample).design.given());
}

}  // namespace
}  // namespace importer
