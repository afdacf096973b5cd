/*
 * Turns the words after the program name into run settings, read as option/value pairs from left
 * to right. handle_run_arguments looks each option word up in the extension table first and hands
 * the remaining words to do_condition, which handle_arguments uses for every pair. A repeated
 * option overwrites its earlier value, and pairs applied before an error stay applied. The help
 * text is printed from the same table that drives the parsing, so one new row there adds both the
 * option and its help line.
 */
#include "run/CommandLine.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "data/SurveyTable.h"
#include "foundation/RuntimeException.h"

// Option words must match exactly, including case. Numbers go through atoi, which reads leading
// digits and gives 0 for a word without them, so this function raises only for an unknown option.
// Any -bootstrap value other than 1 means off, and any -gender value other than 1 selects 2.
void do_condition(const char* option, const char* value, std::string* directory, int* start_year,
                  int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap) {
  const auto is = [option](const char* word) { return std::strcmp(option, word) == 0; };
  if (is("-d") || is("-directory")) {
    *directory = value;
  } else if (is("-bootstrap")) {
    *bootstrap = std::atoi(value) == 1;
  } else if (is("-startyear")) {
    *start_year = std::atoi(value);
  } else if (is("-iterations") || is("-iter")) {
    *iterations = std::atoi(value);
  } else if (is("-endyear")) {
    *end_year = std::atoi(value);
  } else if (is("-baseyear")) {
    *base_year = std::atoi(value);
  } else if (is("-gender")) {
    *gender = std::atoi(value) == 1 ? 1 : 2;
  } else {
    throw RuntimeException("Argument not in list");
  }
}

void handle_arguments(int argc, const char* const* argv, std::string* directory, int* start_year,
                      int* end_year, int* base_year, int* iterations, int* gender,
                      bool* bootstrap) {
  if (argc < 2) return;
  for (int i = 1; i < argc; i += 2) {
    // Option words sit at odd positions, so a complete command line has an odd argc. With argc = 4
    // the pair at 1 and 2 is applied, then i = 3 finds no value and raises.
    if (i + 1 == argc) throw RuntimeException("Invalid arguments");
    try {
      do_condition(argv[i], argv[i + 1], directory, start_year, end_year, base_year, iterations,
                   gender, bootstrap);
    } catch (const RuntimeException&) {
      // Replaces the message of do_condition, so an unknown word and a missing value look the same
      // to the caller.
      throw RuntimeException("Invalid arguments");
    }
  }
}

namespace {

void apply_output_directory(const char* value, RunSettings& s) {
  if (*value == '\0') throw RuntimeException("-outdir needs a folder name");
  s.output_directory = value;
}

// The value of an extension option as a whole number in the int range, the whole word read.
int whole_number(const char* option, const char* value) {
  int result = 0;
  const char* end = value + std::strlen(value);
  // from_chars accepts neither leading blanks nor a plus sign, so "+20" is refused, while "-3"
  // parses and is left to the caller's range check.
  const auto [stop, ec] = std::from_chars(value, end, result);
  // ec reports a word without digits or a number outside int; stop != end catches trailing
  // characters, as in "20x".
  if (ec != std::errc() || stop != end || stop == value) {
    throw RuntimeException(std::string(option) + " " + value + ": not a whole number");
  }
  return result;
}

void apply_weights(const char* value, RunSettings& s) {
  const int column = whole_number("-weights", value);
  // Columns 0 to 19 are the model's; a survey weight in one of them would also be a regressor.
  constexpr int kFirstWeightColumn = survey::kMinimumColumns;
  // Negative columns end here as well. No upper limit is applied, as the width of the tables is
  // not known at this point.
  if (column < kFirstWeightColumn) {
    throw RuntimeException("-weights " + std::string(value) + ": columns 0 to " +
                           std::to_string(kFirstWeightColumn - 1) +
                           " are read by the model; the survey weights must be in column " +
                           std::to_string(kFirstWeightColumn) + " or later");
  }
  s.weights_column = column;
}

void apply_wage_weights(const char* value, RunSettings& s) {
  const int flag = whole_number("-wageweights", value);
  // A word such as "yes" has already failed in whole_number with a different message; this test
  // handles numbers such as 2.
  if (flag != 0 && flag != 1) {
    throw RuntimeException("-wageweights " + std::string(value) + ": must be 0 or 1");
  }
  s.wage_weights = flag == 1;
}

// The whole value word as a decimal number in [low, high], or the option's own error.
long long number_in_range(const char* option, const char* value, long long low, long long high) {
  // strtoll sets errno on overflow but does not clear it on success, so a leftover ERANGE would
  // reject a good value.
  errno = 0;
  char* end = nullptr;
  const long long n = std::strtoll(value, &end, 10);
  // The tests cover, in order, no digits at all, characters after the number, a value beyond long
  // long, and the caller's inclusive limits.
  if (end == value || *end != '\0' || errno == ERANGE || n < low || n > high) {
    throw RuntimeException(std::string(option) + " " + value + ": expected a whole number from " +
                           std::to_string(low) + " to " + std::to_string(high));
  }
  return n;
}

bool switch_value(const char* option, const char* value) {
  return number_in_range(option, value, 0, 1) == 1;
}

}  // namespace

// The table is built on the first call and then kept unchanged for the rest of the program, so
// pointers to its rows stay valid. The lambdas capture nothing, which lets them convert to the
// plain function pointer apply.
const std::vector<ExtensionOption>& extension_options() {
  static const std::vector<ExtensionOption> options = {
      {"-outdir", "DIR",
       "folder for the results table, the bootstrap files and the run record (default: the "
       "working directory; made when missing)",
       apply_output_directory},
      {"-weights", "C",
       "survey weights from column C (20 or later) of every table; default: all rows weigh 1",
       apply_weights},
      {"-wageweights", "0/1",
       "1 (default): weighted least squares for the wages with the row weights; 0: unweighted",
       apply_wage_weights},
      {"-groupsize", "P",
       "split the processes into groups of P, each running whole replications (or whole years)",
       [](const char* v, RunSettings& s) {
         // The upper limit 1 << 20 is 1048576, so the cast to int loses nothing. The default 0,
         // one group for the whole world, cannot be given explicitly because the range starts at
         // 1.
         s.group_size = static_cast<int>(number_in_range("-groupsize", v, 1, 1 << 20));
       }},
      {"-resume", "0/1", "continue the interrupted bootstrap run whose files are in this folder",
       [](const char* v, RunSettings& s) { s.resume = switch_value("-resume", v); }},
      {"-progress", "0/1", "show replications done, rate and time left on standard error",
       [](const char* v, RunSettings& s) { s.progress = switch_value("-progress", v); }},
      {"-seed", "S", "seed of the random engine of the bootstrap weights (default 5489)",
       [](const char* v, RunSettings& s) {
         // The limit is the largest 32-bit unsigned value, so the cast keeps every accepted seed;
         // it exceeds int, hence the long long range check.
         s.seed = static_cast<std::uint32_t>(number_in_range("-seed", v, 0, 4294967295LL));
       }},
  };
  return options;
}

namespace {

// Returns null when the word is not an extension option, which tells the caller to try
// do_condition instead.
const ExtensionOption* find_extension_option(const char* word) {
  for (const ExtensionOption& option : extension_options()) {
    if (std::strcmp(option.word, word) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

void handle_run_arguments(int argc, const char* const* argv, RunSettings& s) {
  if (argc < 2) return;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) throw RuntimeException("Invalid arguments");
    // This call stays outside the try block below, so the option's own message reaches the caller
    // instead of becoming "Invalid arguments".
    if (const ExtensionOption* option = find_extension_option(argv[i])) {
      option->apply(argv[i + 1], s);
      continue;
    }
    try {
      do_condition(argv[i], argv[i + 1], &s.directory, &s.start_year, &s.end_year, &s.base_year,
                   &s.iterations, &s.gender, &s.bootstrap);
    } catch (const RuntimeException&) {
      throw RuntimeException("Invalid arguments");
    }
  }
}

void print_usage(std::ostream& out, const char* program_name) {
  // A null program name prints as nothing, since streaming a null character pointer is undefined.
  out << "Usage: " << (program_name != nullptr ? program_name : "")
      << " [-d, -gender, ...] command parameters\n"
      << "\t-d directory \t\t"
      << "Directory where data is stored\n"
      << "\t-gender 1/2 \t\t"
      << "Gender 1=males, 2=females (default)\n"
      << "\t-startyear year \t"
      << "Year for start of analysis\n"
      << "\t-endyear year \t\t"
      << "Year for end of analysis\n"
      << "\t-baseyear year \t\t"
      << "Year for baseyear of analysis\n"
      << "\t-bootstrap 0/1 \t\t\n"
      << "\n";
}

void print_help(std::ostream& out, const char* program_name) {
  print_usage(out, program_name);
  for (const ExtensionOption& option : extension_options()) {
    out << "\t" << option.word << " " << option.value_label << " \t" << option.description << "\n";
  }
}
