/*
 * Checks the CSV rendering of a decomposition report against the values it was built from. Small
 * tab-separated tables are parsed into levels and bootstrap replications, build_report combines
 * them, and report_csv turns the result into text. One test reads each row back and compares it
 * with the summaries in memory, another looks for exact row beginnings, and the last checks how
 * single numbers are formatted. The tests share only the small parsing helpers, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "data/LoadData.h"
#include "report/formats/CsvFormat.h"
#include "report/outputs/Renderings.h"

namespace {

// Quotes are not interpreted, so this suits only rows whose fields hold no commas.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  // getline yields nothing after a final comma, so "a,b," would give two fields instead of three
  // without this.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// An empty field is an undefined value; anything else must parse completely as a number.
double parse(const std::string& field) {
  if (field.empty()) return NAN;
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  EXPECT_EQ(*end, '\0') << field;
  return v;
}

// Finite values are compared exactly, with no tolerance; a nan or an infinity in the summary must
// come back as nan, which is what parse gives for an empty field.
void expect_same(double written, double read, const std::string& where) {
  if (std::isfinite(written)) {
    EXPECT_EQ(read, written) << where;
  } else {
    EXPECT_TRUE(std::isnan(read)) << where;
  }
}

TEST(CsvWriter, EveryNumberReadsBackExactlyAndUndefinedValuesAreEmpty) {
  // Values with 17 significant digits, a nan replication and a zero-total replication.
  const std::vector<BootstrapYear> bootstrap{bootstrap_from_table(
      LoadData::Parse("4\t6\n"
                      "1990\t0.1\t0.30000000000000004\t1e-300\t123456.78901234567\t-2.5\n"
                      "1990\tnan\t1\t1\t1\t1\n"
                      "1990\t1\t1\t1\t1\t1\n"
                      "1990\t3.3333333333333335\t2\t1.5\t0.7\t0.1\n",
                      "b"),
      1990, "b")};
  // Only 1990 has replications, so 1991 exercises the rows without a bootstrap.
  const std::vector<YearLevels> results = levels_from_table(
      LoadData::Parse("2\t6\n1990\t1\t2\t3\t4\t5\n1991\t7\t7\t7\t7\t7\n", "r"), "r");
  const std::vector<YearReport> report = build_report(results, bootstrap);
  const std::string csv = report_csv(report, RunDescription{});

  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line,
            "year,quantity,estimate,se,ci_low,ci_high,replications,gender,base_year,interval,"
            "flagged,bias,bias_ratio,bias_marked,unreliable");
  std::size_t row = 0;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = split(line);
    // This stops the test on a short row, because the checks below index up to f[14].
    ASSERT_EQ(f.size(), 15u) << line;
    // Rows are grouped by year in report order, kQuantityCount rows each, so the quotient picks
    // the year and the remainder the quantity.
    const YearReport& year = report.at(row / kQuantityCount);
    const int q = static_cast<int>(row % kQuantityCount);
    const Summary& s = year.quantities[q];
    EXPECT_EQ(std::stoi(f[0]), year.year);
    EXPECT_EQ(f[1], quantity_name(q));
    expect_same(s.estimate, parse(f[2]), line);
    expect_same(s.se, parse(f[3]), line);
    expect_same(s.ci_low, parse(f[4]), line);
    expect_same(s.ci_high, parse(f[5]), line);
    expect_same(s.bias, parse(f[11]), line);
    expect_same(s.bias_ratio, parse(f[12]), line);
    EXPECT_EQ(f[14], unreliable_quantity(q) ? "1" : "0") << line;
    if (year.has_bootstrap) {
      EXPECT_EQ(std::stoi(f[6]), s.replications) << line;
    } else {
      EXPECT_EQ(f[6], "") << line;
    }
    // strtod also accepts "nan" as a number, so expect_same alone would let that text pass for an
    // empty field.
    EXPECT_EQ(line.find("nan"), std::string::npos) << line;
    EXPECT_EQ(line.find("inf"), std::string::npos) << line;
    ++row;
  }
  // Without this count, output that ends early or holds only the header would pass the loop.
  EXPECT_EQ(row, report.size() * kQuantityCount);
  // 1991 has no change at all: its shares are empty fields, not infinities.
  EXPECT_NE(csv.find("1991,hours_share,,,,,,,,,,,,,1\n"), std::string::npos);
}

TEST(CsvWriter, RunColumnsLetGendersStackAndNonFiniteLevelsSayWhatTheyAre) {
  // 1980 is the base year; 1981 holds an overflow and a nan from the results table.
  const std::vector<YearLevels> results = levels_from_table(
      LoadData::Parse("2\t6\n1980\t5\t5\t5\t5\t5\n1981\tinf\t6\tnan\t5\t5\n", "r"), "r");
  // The r1 draws 8 and 9 have mean 8.5 and squared deviations summing to 0.5, hence the standard
  // error sqrt(0.5) = 0.7071067811865476 expected below even though the estimate is inf.
  const std::vector<BootstrapYear> bootstrap{bootstrap_from_table(
      LoadData::Parse("2\t6\n1981\t8\t6\t6\t5\t5\n1981\t9\t6\t6\t5\t5\n", "b"), 1981, "b")};
  std::vector<YearReport> report =
      build_report(results, bootstrap, ReportOptions{1980, IntervalKind::kBasic, {}});
  report[1].flagged = true;
  RunDescription women;
  women.gender = 2;
  women.base_year = 1980;
  women.interval = IntervalKind::kBasic;
  women.records = {"run_2.json"};
  const std::string csv = report_csv(report, women);
  // Each string is the start of a row up to the flagged column, so the bias columns are not
  // checked here. For r4 both draws equal the estimate 5, so its interval closes to 5,5.
  for (const char* row : {
           "1980,total_change,0,,,,,2,1980,,0,",
           "1980,r1,5,,,,,2,1980,,0,",
           // A basic interval centred on a value that is not finite is undefined.
           "1981,r1,inf,0.7071067811865476,,,2,2,1980,basic,1,",
           "1981,r3,nan,0,,,2,2,1980,basic,1,",
           "1981,hours,nan,0,,,2,2,1980,basic,1,",
           "1981,r4,5,0,5,5,2,2,1980,basic,1,",
           // The share of an infinite total change is undefined, not nan.
           "1981,hours_share,,0,,,2,2,1980,basic,1,",
       }) {
    EXPECT_NE(csv.find(row), std::string::npos) << row << csv;
  }
  // Without a record nothing is claimed: gender, base year and flag are empty.
  RunDescription unrecorded;
  unrecorded.interval = IntervalKind::kBasic;
  // The same report is rendered again with 1981 still flagged, so the empty flag field results
  // from the run description, not from the year.
  const std::string unknown = report_csv(report, unrecorded);
  EXPECT_NE(unknown.find("\n1981,r4,5,0,5,5,2,,,basic,,"), std::string::npos) << unknown;
}

TEST(CsvWriter, NumbersUseTheShortestRoundTripForm) {
  EXPECT_EQ(csv_number(1990), "1990");
  EXPECT_EQ(csv_number(0.1), "0.1");
  // The sum is not the double nearest 0.3, so fewer digits would read back as a different value.
  EXPECT_EQ(csv_number(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(csv_number(NAN), "");
  // An infinity keeps its text while nan becomes an empty field.
  EXPECT_EQ(csv_number(-INFINITY), "-inf");
}

}  // namespace
