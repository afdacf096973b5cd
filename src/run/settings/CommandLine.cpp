/*
 * Turns argv, read as option/value pairs, into run settings and prints the matching help.
 * handle_run_arguments looks each word up in the run_options table, whose entry stores the value,
 * and passes the remaining known words to do_condition. Once the pairs are applied it resolves the
 * survey design and refuses settings that cannot be combined. handle_arguments is the narrower
 * entry, which knows only do_condition's options and reports their errors with one message.
 * print_help lists the same table, and option_given and option_value search the pairs that
 * handle_run_arguments kept in the settings.
 */
#include "run/settings/CommandLine.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#include "data/SurveyTable.h"
#include "foundation/Printable.h"
#include "foundation/RuntimeException.h"
#include "run/settings/Comparison.h"
#include "run/settings/DesignOptions.h"
#include "run/settings/WholeNumber.h"

namespace {

// The value of a numeric option: a whole number in the range of int. Anything else raises
// RuntimeException with a message naming the option and the value.
int whole_value(const char* option, const char* value) {
  long long number = 0;
  // The limits are those of int, so the cast below cannot change the number: with a 32-bit int,
  // 3000000000 is refused here rather than wrapped.
  if (!parse_whole(value, INT_MIN, INT_MAX, number)) {
    throw RuntimeException(std::string(option) + " '" + printable_prefix(value, 40) +
                           "': not a whole number in the range of int");
  }
  return static_cast<int>(number);
}

// The value of a numeric extension option in [low, high].
long long whole_in_range(const char* option, const char* value, long long low, long long high) {
  long long number = 0;
  // Both limits are accepted values. Callers that store the result in a narrower type rely on them
  // to keep their casts exact.
  if (!parse_whole(value, low, high, number)) {
    throw RuntimeException(std::string(option) + " '" + printable_prefix(value, 40) +
                           "': expected a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high));
  }
  return number;
}

// Years are four-digit (survey::kFirstYear..kLastYear): it keeps the range check and the file
// names sane and bounds the number of years a run can be asked for.
int year_value(const char* option, const char* value) {
  const int year = whole_value(option, value);
  if (year < survey::kFirstYear || year > survey::kLastYear) {
    throw RuntimeException(std::string(option) + " " + std::to_string(year) + ": a year from " +
                           std::to_string(survey::kFirstYear) + " to " +
                           std::to_string(survey::kLastYear) + " is needed");
  }
  return year;
}

// `meaning` ends the message, after the option and the number: -gender 3 raises "-gender 3: 1
// (men) or 2 (women) is needed". A value that is no whole number raises whole_value's message
// instead.
int one_of(const char* option, const char* value, int first, int second, const char* meaning) {
  const int v = whole_value(option, value);
  if (v != first && v != second) {
    throw RuntimeException(std::string(option) + " " + std::to_string(v) + ": " + meaning);
  }
  return v;
}

}  // namespace

// Only the target of the matched option is written, and a refused value leaves it as it was. Every
// word accepted here must also stand in is_usage_option, or handle_run_arguments turns it away
// before calling.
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
  // i stands on an option word and i + 1 on its value. With argc 4 the pair at 1 and 2 is applied,
  // then i = 3 has no value and raises; the pair before it stays applied.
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

void apply_weights(const char* value, RunSettings& s) {
  const int column = whole_value("-weights", value);
  // Columns 0 to 19 are the model's; a survey weight in one of them would also be a regressor.
  constexpr int kFirstWeightColumn = survey::kMinimumColumns;
  // Column 19 is refused and 20 is the first accepted. Whether the tables have the column is not
  // checked here.
  if (column < kFirstWeightColumn) {
    throw RuntimeException("-weights " + std::string(value) + ": columns 0 to " +
                           std::to_string(kFirstWeightColumn - 1) +
                           " are read by the model; the survey weights must be in column " +
                           std::to_string(kFirstWeightColumn) + " or later");
  }
  s.weights_column = column;
}

void apply_wage_weights(const char* value, RunSettings& s) {
  s.wage_weights = whole_in_range("-wageweights", value, 0, 1) == 1;
}

// An apply function receives the value without its option word, so each table entry repeats the
// word for the message; the two spellings must be kept the same.
bool switch_value(const char* option, const char* value) {
  return whole_in_range(option, value, 0, 1) == 1;
}

// The survey design's options follow the others in the help text.
std::vector<RunOption> with_design_options(std::vector<RunOption> options) {
  // The entries are copied but their texts are not: the word, label and description pointers must
  // stay valid as long as the table, that is to the end of the program.
  for (const RunOption& option : design_options()) options.push_back(option);
  return options;
}

}  // namespace

const std::vector<RunOption>& run_options() {
  // Built on the first call and kept, so the reference returned and the pointers find_run_option
  // takes into it stay valid. The lambdas must capture nothing, or they would not convert to the
  // plain function pointer `apply`.
  static const std::vector<RunOption> options = with_design_options({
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
      {"-integrate", "0/1",
       "1: each hours category as its exact expectation over the PIT value, no PIT draws (no "
       "simulation noise); 0 (default): one drawn PIT value per row",
       [](const char* v, RunSettings& s) { s.integrate_pit = switch_value("-integrate", v); }},
      {"-basecentring", "0/1",
       "1: the base year's hours model sees the year's rows centred at the base year's shares of "
       "column 14 (r2 to r4 change); 0 (default): at the year's own",
       [](const char* v, RunSettings& s) { s.base_centring = switch_value("-basecentring", v); }},
      {"-groupsize", "P",
       "split the processes into groups of P, each running whole replications (or whole years)",
       [](const char* v, RunSettings& s) {
         s.group_size = static_cast<int>(whole_in_range("-groupsize", v, 1, 1 << 20));
       }},
      {"-resume", "0/1/2",
       "1: continue the interrupted bootstrap run whose files are in the output folder; 0: start "
       "afresh, discarding them; 2: continue when there is a run to continue, else start",
       [](const char* v, RunSettings& s) {
         // resume_option keeps the three-way choice, while resume is true for 1 alone: a value of
         // 2 leaves it false here. Both are assigned each time, so a later -resume fully replaces
         // an earlier one.
         s.resume_option = static_cast<int>(whole_in_range("-resume", v, 0, 2));
         s.resume = s.resume_option == 1;
       }},
      {"-progress", "0/1", "show replications done, rate and time left on standard error",
       [](const char* v, RunSettings& s) { s.progress = switch_value("-progress", v); }},
      {"-extrapolationcheck", "0/1",
       "1: show on standard error how far r2 to r4 move when the base year's hours model is "
       "clamped to its own rows' range (the extrapolation flag's measure), flagged or not",
       [](const char* v, RunSettings& s) {
         s.extrapolation_check = switch_value("-extrapolationcheck", v);
       }},
      {"-seed", "S", "seed of the random engine of the bootstrap weights (default 5489)",
       [](const char* v, RunSettings& s) {
         // 4294967295 is the largest 32-bit unsigned value, so the cast keeps every accepted seed,
         // and -1 is refused instead of wrapping to that number.
         s.seed = static_cast<std::uint32_t>(whole_in_range("-seed", v, 0, 4294967295LL));
       }},
      {"-order", "1/2",
       "1 (default): participation, hours, wage structure, composition in turn; 2: the reverse, "
       "composition first",
       [](const char* v, RunSettings& s) {
         s.order = static_cast<int>(whole_in_range("-order", v, 1, 2));
       }},
      {"-detail", "0/1",
       "1: also the wage-structure and composition components by covariate group, per year in "
       "detail_<gender>_<year>.txt",
       [](const char* v, RunSettings& s) { s.detail = switch_value("-detail", v); }},
      {"-gap", "0/1",
       "1: each year against the other gender's table of the same year (the gender gap, this "
       "gender minus the other); 0 (default): against this gender's base year",
       [](const char* v, RunSettings& s) { s.gap = switch_value("-gap", v); }},
      {"-split", "1/2",
       "1 (default): participation r1 - r2 and hours r2 - r3 as the chain gives them; 2: with the "
       "bias that the hours logits' estimation noise puts into r2 to r4 removed (r2 to r4 move)",
       [](const char* v, RunSettings& s) {
         s.split = static_cast<int>(whole_in_range("-split", v, 1, 2));
       }},
  });
  return options;
}

namespace {

// Null means only that the word is not in the table; it may still be one of do_condition's. If a
// word stood in the table twice, the first entry would be used.
const RunOption* find_run_option(const char* word) {
  for (const RunOption& option : run_options()) {
    if (std::strcmp(option.word, word) == 0) return &option;
  }
  return nullptr;
}

}  // namespace

namespace {

// The words of the seven options of the usage text, which do_condition applies.
bool is_usage_option(const char* word) {
  for (const char* known : {"-d", "-directory", "-bootstrap", "-startyear", "-iterations", "-iter",
                            "-endyear", "-baseyear", "-gender"}) {
    if (std::strcmp(word, known) == 0) return true;
  }
  return false;
}

}  // namespace

void handle_run_arguments(int argc, const char* const* argv, RunSettings& s) {
  if (argc < 2) return;
  for (int i = 1; i < argc; i += 2) {
    if (i + 1 == argc) throw BadCommandLine();
    // The pair is kept before it is applied and whatever its value, so a setting given at its
    // default still counts as given; comparison_fault relies on this to notice -baseyear.
    s.given.emplace_back(argv[i], argv[i + 1]);
    const RunOption* option = find_run_option(argv[i]);
    // Unlike the missing value above, an unknown word raises with a reason that quotes it, so
    // has_reason() is true.
    if (option == nullptr && !is_usage_option(argv[i])) {
      throw BadCommandLine("unknown option '" + printable_prefix(argv[i], 40) +
                           "' (-h lists the options)");
    }
    // A value that its option cannot use keeps its own message, which the driver prints.
    try {
      if (option != nullptr) {
        option->apply(argv[i + 1], s);
      } else {
        do_condition(argv[i], argv[i + 1], &s.directory, &s.start_year, &s.end_year, &s.base_year,
                     &s.iterations, &s.gender, &s.bootstrap);
      }
    } catch (const BadCommandLine&) {
      // This handler must come before the one for RuntimeException, its base class. Rewrapping
      // through e.message() would turn an exception without a reason into one whose has_reason()
      // is true.
      throw;
    } catch (const RuntimeException& e) {
      throw BadCommandLine(e.message());
    }
  }
  // The checks from here on need the final settings, so they wait for the last pair: "-order 2
  // -basecentring 1" and the same pairs swapped are refused alike. This call stands outside the
  // try block, so an exception from it reaches the caller unconverted.
  resolve_design_options(s);
  if (const std::string fault = comparison_fault(s); !fault.empty()) {
    throw BadCommandLine(fault);
  }
  // Base centring re-centres the year's rows for the base year's hours logits; the reverse chain
  // applies the year's logits to the base year's rows instead, where it has no meaning.
  if (s.base_centring && s.order == 2) {
    throw BadCommandLine(
        "-basecentring 1 applies to the forward order only; it cannot be combined "
        "with -order 2");
  }
  // The correction measures the forward chain's participation component; the reverse chain
  // splits its hours margin at other levels.
  if (s.split == 2 && s.order == 2) {
    throw BadCommandLine(
        "-split 2 corrects the forward chain's participation/hours split; it cannot be combined "
        "with -order 2");
  }
  // The covariate groups' contributions split the wage-structure and composition components of
  // the chain's own levels; -split 2 moves r3 and r4, which they would no longer add up to.
  if (s.split == 2 && s.detail) {
    throw BadCommandLine(
        "-split 2 moves r3 and r4, which the covariate groups' contributions of -detail 1 would "
        "no longer add up to; it cannot be combined with -detail 1");
  }
}

void print_usage(std::ostream& out, const char* program_name) {
  // Streaming a null char pointer is undefined behaviour, so a null name prints as nothing.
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

namespace {

void print_option_line(std::ostream& out, const char* word, const char* value_label,
                       const char* description) {
  out << "\t" << word << " " << value_label << " \t" << description << "\n";
}

}  // namespace

void print_help(std::ostream& out, const char* program_name) {
  print_usage(out, program_name);
  // The usage text leaves out the number of replications; the help names it.
  print_option_line(out, "-iterations, -iter", "N",
                    "bootstrap replications per year (default 500; only with -bootstrap 1)");
  // A new table entry appears in the help by itself; -iterations is read by do_condition and so
  // has to be written out above.
  for (const RunOption& option : run_options()) {
    print_option_line(out, option.word, option.value_label, option.description);
  }
}

// The words are kept as typed, so a caller must list each spelling: after "-iter 100", asking for
// "-iterations" alone finds nothing.
bool option_given(const RunSettings& s, std::initializer_list<const char*> words) {
  for (const auto& [word, value] : s.given) {
    for (const char* w : words) {
      if (word == w) return true;
    }
  }
  return false;
}

std::string option_value(const RunSettings& s, std::initializer_list<const char*> words) {
  std::string found;
  for (const auto& [word, value] : s.given) {
    for (const char* w : words) {
      // There is no early exit, so the last match wins, as it does when the settings are applied:
      // "-iter 100 -iterations 200" gives "200" when both words are asked for. An option given an
      // empty value looks like one not given; option_given tells them apart.
      if (word == w) found = value;
    }
  }
  return found;
}
