// earndecomp-generate: writes simulated survey tables, one per year, in the estimator's input
// format and under its input file names.
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "SampleGenerator.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "foundation/IOException.h"
#include "foundation/RuntimeException.h"

namespace {

// Printed in full only for --help; argument errors just point to it. The limits and defaults
// quoted here repeat those in parse_arguments, Settings and ClusterDesign, so change them
// together.
constexpr const char* kUsage =
    "Usage: earndecomp-generate --out DIR --gender 1|2 --first-year Y1 --last-year Y2 --rows N"
    " [--seed S] [--cluster-size C [--cluster-effect SD] [--strata H]]\n"
    "Writes one simulated survey table of N persons aged 16-64 for every year Y1..Y2 into DIR\n"
    "(created if missing), named data_<Y>_males_2020_MR_1.txt for gender 1 and\n"
    "data_<Y>_females_2020_MR_1.txt for gender 2. The same seed (default 1) gives the same files;\n"
    "a year's table does not depend on the range it is generated with.\n"
    "  --out DIR         output folder\n"
    "  --gender 1|2      1 = men, 2 = women\n"
    "  --first-year Y1   first survey year (1000..9999)\n"
    "  --last-year Y2    last survey year (Y1..9999)\n"
    "  --rows N          persons per year (1..10000000)\n"
    "  --seed S          seed, an unsigned 64-bit integer (default 1)\n"
    "  --cluster-size C  rows in clusters of C persons who share a random effect on working and\n"
    "                    on the log wage; the cluster code goes into column 20, the stratum\n"
    "                    code into column 21\n"
    "  --cluster-effect SD  standard deviation of the cluster effect (default 0.3)\n"
    "  --strata H        clusters dealt to H strata whose wage levels differ (default 1)\n"
    "  --help            this text\n";

// The zeros are placeholders that parse_arguments overwrites before returning; only seed and
// design can keep their defaults. A design.size of 0 means rows without clusters.
struct Settings {
  std::string out;
  int gender = 0;
  int first_year = 0;
  int last_year = 0;
  int rows = 0;
  std::uint64_t seed = 1;
  generate::ClusterDesign design;
};

// Not derived from std::exception, so only a handler for this very type catches it, as main does.
struct UsageError {
  std::string message;
};

// Reads all of text as a number in lo..hi, both ends included. std::from_chars takes no leading
// blanks or plus sign, and no minus sign for an unsigned T, so a seed of "-1" is refused.
template <typename T>
T parse_number(std::string_view option, std::string_view text, T lo, T hi) {
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check refuses trailing characters: "1e3" parses as 1 and stops at the "e". A number
  // too large for T is reported through ec.
  if (ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi) {
    throw UsageError{std::string(option) + " needs a whole number from " + std::to_string(lo) +
                     " to " + std::to_string(hi) + ", got \"" + std::string(text) + "\""};
  }
  return value;
}

// Reads the options; returns nothing when --help was asked for.
std::optional<Settings> parse_arguments(int argc, char** argv) {
  Settings s;
  // Kept optional so that a missing option can be told from a given one. When an option is
  // repeated, the last value wins.
  std::optional<int> gender, first_year, last_year, rows;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    // Ends parsing at once, so later arguments are not checked and required options may be absent.
    if (option == "--help" || option == "-h") return std::nullopt;
    if (i + 1 == argc) throw UsageError{std::string(option) + " needs a value"};
    const std::string_view value = argv[++i];
    if (option == "--out") {
      // table_path looks at the last character of the folder name, so it must not be empty.
      if (value.empty()) throw UsageError{"--out needs a folder name"};
      s.out = value;
    } else if (option == "--gender") {
      gender = parse_number<int>(option, value, 1, 2);
    } else if (option == "--first-year") {
      first_year = parse_number<int>(option, value, survey::kFirstYear, survey::kLastYear);
    } else if (option == "--last-year") {
      last_year = parse_number<int>(option, value, survey::kFirstYear, survey::kLastYear);
    } else if (option == "--rows") {
      rows = parse_number<int>(option, value, 1, 10000000);
    } else if (option == "--seed") {
      s.seed = parse_number<std::uint64_t>(option, value, 0, UINT64_MAX);
    } else if (option == "--cluster-size") {
      s.design.size = parse_number<int>(option, value, 1, 10000000);
    } else if (option == "--strata") {
      s.design.strata = parse_number<int>(option, value, 1, 10000000);
    } else if (option == "--cluster-effect") {
      double sd = -1;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), sd);
      // Written as a negated range test so that "nan", which std::from_chars accepts, is refused
      // too: its comparisons are all false.
      if (ec != std::errc() || end != value.data() + value.size() || !(sd >= 0 && sd <= 10)) {
        throw UsageError{"--cluster-effect needs a number from 0 to 10, got \"" +
                         std::string(value) + "\""};
      }
      s.design.effect_sd = sd;
    } else {
      throw UsageError{"unknown option \"" + std::string(option) + "\""};
    }
  }
  if (s.out.empty()) throw UsageError{"--out is required"};
  if (!gender) throw UsageError{"--gender is required"};
  if (!first_year) throw UsageError{"--first-year is required"};
  if (!last_year) throw UsageError{"--last-year is required"};
  if (!rows) throw UsageError{"--rows is required"};
  if (*last_year < *first_year) throw UsageError{"--last-year is before --first-year"};
  // Compares with the defaults of ClusterDesign, so these constants must follow them; otherwise a
  // plain run without clusters would be refused. Restating a default, such as --strata 1, passes.
  if (s.design.size == 0 && (s.design.strata != 1 || s.design.effect_sd != 0.3)) {
    throw UsageError{"--strata and --cluster-effect need --cluster-size"};
  }
  s.gender = *gender;
  s.first_year = *first_year;
  s.last_year = *last_year;
  s.rows = *rows;
  return s;
}

// With out "tables", year 1990 and gender 2 this gives tables/data_1990_females_2020_MR_1.txt; a
// slash already at the end is not doubled.
std::string table_path(const Settings& s, int year) {
  std::string path = s.out;
  if (path.back() != '/') path += '/';
  return path + survey::input_table_name(year, s.gender);
}

}  // namespace

// Exit status 0 means the tables were written or help was shown, 2 a bad command line, and 1 a
// failure to create the folder or to make or write a table.
int main(int argc, char** argv) {
  std::optional<Settings> settings;
  try {
    settings = parse_arguments(argc, argv);
  } catch (const UsageError& e) {
    std::cerr << "earndecomp-generate: " << e.message << "\n(see --help)\n";
    return 2;
  }
  if (!settings) {
    std::cout << kUsage;
    return 0;
  }
  const Settings& s = *settings;

  std::error_code ec;
  // The overload with an error code reports failure without throwing; a folder that already exists
  // is no error.
  std::filesystem::create_directories(s.out, ec);
  if (ec) {
    std::cerr << "earndecomp-generate: cannot create folder " << s.out << ": " << ec.message()
              << "\n";
    return 1;
  }
  SaveData writer;
  // Only one table is held at a time. The first failure ends the run, and tables of earlier years
  // stay on disk.
  for (int year = s.first_year; year <= s.last_year; ++year) {
    const std::string path = table_path(s, year);
    try {
      // The generator is seeded afresh from seed, gender and year, so 1990 comes out the same in a
      // run over 1980..2000 as in one for 1990 alone.
      const Matrix table = generate::generate_year(s.seed, s.gender, year, s.rows, s.design);
      writer.SaveTxt(path, table, table.rows(), table.cols());
    } catch (const IOException& e) {
      std::cerr << "earndecomp-generate: cannot write " << e.name << "\n";
      return 1;
    } catch (const RuntimeException& e) {
      std::cerr << "earndecomp-generate: " << path << ": " << e.message() << "\n";
      return 1;
    }
  }
  return 0;
}
