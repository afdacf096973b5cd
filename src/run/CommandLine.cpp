#include "run/CommandLine.h"

#include <cstdlib>
#include <cstring>
#include <ostream>

#include "foundation/RuntimeException.h"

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
    } catch (const RuntimeException&) {
      throw RuntimeException("Invalid arguments");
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
