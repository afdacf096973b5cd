#pragma once
// The command line: a flat list of option/value pairs applied to the run settings.
#include <initializer_list>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RuntimeException.h"
#include "run/settings/RunSettings.h"

// A command line that the run cannot use. Either the line is not pairs of known options (no
// reason; the message is "Invalid arguments" and the usage text alone is shown), or a value
// cannot be used by its option, or the settings cannot be run together: the reason names them and
// is printed before the usage text.
class BadCommandLine : public RuntimeException {
 public:
  BadCommandLine() : RuntimeException("Invalid arguments") {}
  explicit BadCommandLine(std::string reason)
      : RuntimeException(std::move(reason)), has_reason_(true) {}
  bool has_reason() const { return has_reason_; }

 private:
  bool has_reason_ = false;
};

// An option of the run that the help text lists with its value (-outdir, -weights, the survey
// design, ...; the seven of the usage text are read by do_condition). `apply` sets the option's
// setting from its value word and raises RuntimeException with a message naming the option and
// the value when the value cannot be used.
struct RunOption {
  const char* word;
  const char* value_label;  // shown after the word in the help text, e.g. "C"
  const char* description;  // one line of help text
  void (*apply)(const char* value, RunSettings& settings);
};

// Every such option, in the order the help text lists them.
const std::vector<RunOption>& run_options();

// Applies the pairs of argv to the settings, in order. Raises RuntimeException
// "Invalid arguments" on an option without a value or an unknown option word.
void handle_arguments(int argc, const char* const* argv, std::string* directory, int* start_year,
                      int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// Applies one option/value pair. Raises RuntimeException "Argument not in list" for an option word
// that is not known.
void do_condition(const char* option, const char* value, std::string* directory, int* start_year,
                  int* end_year, int* base_year, int* iterations, int* gender, bool* bootstrap);

// Applies the pairs of argv to the settings, in order: the seven options of the usage text through
// do_condition and the others through their RunOption entries; keeps the pairs as given in
// settings.given. Raises BadCommandLine: without a
// reason ("Invalid arguments") on an option without a value or an unknown option word, with the
// option's own message for a value that the option cannot use.
void handle_run_arguments(int argc, const char* const* argv, RunSettings& settings);

// Whether the command line gave one of `words` (settings.given), and the value of the last one
// it gave ("" when none).
bool option_given(const RunSettings& settings, std::initializer_list<const char*> words);
std::string option_value(const RunSettings& settings, std::initializer_list<const char*> words);

// The usage text, printed by process 0 after a bad command line.
void print_usage(std::ostream& out, const char* program_name);

// The usage text followed by a line for -iterations and one per RunOption (-h, --help).
void print_help(std::ostream& out, const char* program_name);
