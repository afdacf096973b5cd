#pragma once
// The command line: a flat list of option/value pairs applied to the run settings.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct RunSettings {
  std::string directory;  // data directory, used exactly as given (should end in "/")
  int start_year = 1976;
  int end_year = 2019;
  int base_year = 1976;
  int iterations = 500;
  int gender = 2;  // 1 = men, 2 = women
  bool bootstrap = false;
  // Settings of the extension options (below); each default keeps the run as the seven
  // options above define it.
  std::string output_directory;  // -outdir: folder of the results, bootstrap files and run
                                 // record; empty for the working directory

  // -weights C: the column of every input table that holds each row's survey weight (a
  // population weight such as an expansion factor); absent, every row weighs 1. The raw weight of
  // a row is its survey weight times its bootstrap draw.
  std::optional<int> weights_column;
  // -wageweights 0|1: whether the wage regression is weighted least squares with the selected
  // sample's normalised row weights (1, the default) or unweighted (0). With all weights 1 the
  // two give the same bits.
  bool wage_weights = true;
  // -basecentring 0|1: 1 evaluates the base year's hours logits on the year's rows re-centred at
  // the base year's shares of column 14 (estimation/BaseCentring.h); 0 (default) as specified.
  bool base_centring = false;

  int group_size = 0;         // -groupsize P: processes per group; 0 = the world is one group
  bool resume = false;        // -resume 1: continue the bootstrap files already in the folder
  bool progress = false;      // -progress 1: replications done, rate and time left on stderr
  std::uint32_t seed = 5489;  // -seed S: seed of the run's random engine
};

// An option beyond the seven of the usage text. `apply` sets the option's setting from its value
// word and raises RuntimeException with a message naming the option and the value when the value
// cannot be used.
struct ExtensionOption {
  const char* word;
  const char* value_label;  // shown after the word in the help text, e.g. "C"
  const char* description;  // one line of help text
  void (*apply)(const char* value, RunSettings& settings);
};

// Every extension option, in the order the help text lists them.
const std::vector<ExtensionOption>& extension_options();

// Applies the pairs of argv to the settings, in order. Raises RuntimeException
// "Invalid arguments" on an option without a value or an unknown option word.
void handle_arguments(int argc, const char* const* argv, std::string* directory, int* start_year,
                      int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// Applies one option/value pair. Raises RuntimeException "Argument not in list" for an option word
// that is not known.
void do_condition(const char* option, const char* value, std::string* directory, int* start_year,
                  int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// Applies the pairs of argv to the settings, in order: the seven options of the usage text through
// do_condition and the extension options through their own rows. Raises RuntimeException "Invalid
// arguments" on an option without a value or an unknown option word; a value that an option cannot
// use raises that option's own message.
void handle_run_arguments(int argc, const char* const* argv, RunSettings& settings);

// The usage text, printed by process 0 after a bad command line.
void print_usage(std::ostream& out, const char* program_name);

// The usage text followed by one line per extension option (-h, --help).
void print_help(std::ostream& out, const char* program_name);
