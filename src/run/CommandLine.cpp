#include "run/CommandLine.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <ostream>
#include <string_view>

#include "foundation/Printable.h"
#include "foundation/RuntimeException.h"

namespace {

// The value of a numeric option: a whole number in the range of int, written as an optional sign
// and decimal digits with nothing before or after them. Anything else raises RuntimeException
// with a message naming the option and the value.
int whole_value(const char* option, const char* value) {
  const std::string_view text(value);
  std::size_t pos = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  const bool digits = pos < text.size() && std::all_of(text.begin() + pos, text.end(),
                                                       [](char c) { return c >= '0' && c <= '9'; });
  long long number = 0;
  bool in_range = digits;
  for (; in_range && pos < text.size(); ++pos) {
    number = number * 10 + (text[pos] - '0');
    if (number > static_cast<long long>(INT_MAX) + 1) in_range = false;
  }
  if (in_range && text[0] == '-') number = -number;
  if (!digits || !in_range || number > INT_MAX || number < INT_MIN) {
    throw RuntimeException(std::string(option) + " '" + printable_prefix(text, 40) +
                           "': not a whole number in the range of int");
  }
  return static_cast<int>(number);
}

// Years are four-digit: it keeps the range check and the file names sane and bounds the number
// of years a run can be asked for.
constexpr int kFirstYear = 1000;
constexpr int kLastYear = 9999;

int year_value(const char* option, const char* value) {
  const int year = whole_value(option, value);
  if (year < kFirstYear || year > kLastYear) {
    throw RuntimeException(std::string(option) + " " + std::to_string(year) +
                           ": a year from 1000 to 9999 is needed");
  }
  return year;
}

int one_of(const char* option, const char* value, int first, int second, const char* meaning) {
  const int v = whole_value(option, value);
  if (v != first && v != second) {
    throw RuntimeException(std::string(option) + " " + std::to_string(v) + ": " + meaning);
  }
  return v;
}

}  // namespace

void do_condition(const char* option, const char* value, std::string* directory, int* start_year,
                  int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap) {
  const auto is = [option](const char* word) { return std::strcmp(option, word) == 0; };
  if (is("-d") || is("-directory")) {
    *directory = value;
  } else if (is("-bootstrap")) {
    *bootstrap = one_of(option, value, 0, 1, "0 (off) or 1 (on) is needed") == 1;
  } else if (is("-startyear")) {
    *start_year = year_value(option, value);
  } else if (is("-iterations") || is("-iter")) {
    *iterations = whole_value(option, value);
  } else if (is("-endyear")) {
    *end_year = year_value(option, value);
  } else if (is("-baseyear")) {
    *base_year = year_value(option, value);
  } else if (is("-gender")) {
    *gender = one_of(option, value, 1, 2, "1 (men) or 2 (women) is needed");
  } else {
    throw RuntimeException("Argument not in list");
  }
}

void handle_arguments(int argc, const char* const* argv, std::string* directory, int* start_year,
                      int* end_year, int* base_year, int* iterations, int* gender,
                      bool* bootstrap) {
  if (argc < 2) return;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) throw RuntimeException("Invalid arguments");
    try {
      do_condition(argv[i], argv[i + 1], directory, start_year, end_year, base_year, iterations,
                   gender, bootstrap);
    } catch (const RuntimeException&) {
      throw RuntimeException("Invalid arguments");
    }
  }
}

namespace {

void apply_output_directory(const char* value, RunSettings& s) {
  if (*value == '\0') throw RuntimeException("-outdir needs a folder name");
  s.output_directory = value;
}

}  // namespace

const std::vector<ExtensionOption>& extension_options() {
  static const std::vector<ExtensionOption> options = {
      {"-outdir", "DIR",
       "folder for the results table, the bootstrap files and the run record (default: the "
       "working directory; made when missing)",
       apply_output_directory},
  };
  return options;
}

namespace {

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
    if (const ExtensionOption* option = find_extension_option(argv[i])) {
      option->apply(argv[i + 1], s);
      continue;
    }
    try {
      do_condition(argv[i], argv[i + 1], &s.directory, &s.start_year, &s.end_year, &s.base_year,
                   &s.iterations, &s.gender, &s.bootstrap);
    } catch (const RuntimeException& e) {
      // A value that its option cannot use keeps its own message, which the driver prints.
      if (e.message() == "Argument not in list") throw RuntimeException("Invalid arguments");
      throw;
    }
  }
}

void print_usage(std::ostream& out, const char* program_name) {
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
