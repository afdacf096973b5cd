#pragma once
// The command line: a flat list of option/value pairs applied to the run settings.
#include <iosfwd>
#include <string>

struct RunSettings {
  std::string directory;  // data directory, used exactly as given (should end in "/")
  int start_year = 1976;
  int end_year = 2019;
  int base_year = 1976;
  int iterations = 500;
  int gender = 2;  // 1 = men, 2 = women
  bool bootstrap = false;
};

// Applies the pairs of argv to the settings, in order. Raises RuntimeException
// "Invalid arguments" on an option without a value or an unknown option word.
void handle_arguments(int argc, const char* const* argv, std::string* directory, int* start_year,
                      int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// Applies one option/value pair. Raises RuntimeException "Argument not in list" for an option word
// that is not known.
void do_condition(const char* option, const char* value, std::string* directory, int* start_year,
                  int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// The usage text, printed by process 0 after a bad command line.
void print_usage(std::ostream& out, const char* program_name);
