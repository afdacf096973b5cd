#include "run/settings/CommandLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/RuntimeException.h"

namespace {

struct CommandLineCase {
  const char* name;
  std::vector<const char*> words;       // after the program name
  std::optional<RunSettings> settings;  // none: "Invalid arguments"
  friend void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }
};

// The driver's defaults with one change applied.
template <typename F>
RunSettings defaults_with(F change) {
  RunSettings s;
  s.directory = "/data/";
  change(s);
  return s;
}
RunSettings defaults() {
  return defaults_with([](RunSettings&) {});
}

// What `earndecomp <words>` gives: the settings, or the message of the error it raises.
struct ReadLine {
  RunSettings settings;
  std::optional<std::string> error;
};
ReadLine read_line(const std::vector<const char*>& words) {
  std::vector<const char*> argv = {"earndecomp"};
  argv.insert(argv.end(), words.begin(), words.end());
  ReadLine read{defaults(), std::nullopt};
  try {
    handle_run_arguments(static_cast<int>(argv.size()), argv.data(), read.settings);
  } catch (const RuntimeException& e) {
    read.error = e.message();
  }
  return read;
}

class HandleArguments : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(HandleArguments, AppliesPairsInOrderOrRejectsTheLine) {
  const CommandLineCase& c = GetParam();
  std::vector<const char*> argv = {"earndecomp"};
  argv.insert(argv.end(), c.words.begin(), c.words.end());
  RunSettings s = defaults();
  try {
    handle_arguments(static_cast<int>(argv.size()), argv.data(), &s.directory, &s.start_year,
                     &s.end_year, &s.base_year, &s.iterations, &s.gender, &s.bootstrap);
  } catch (const RuntimeException& e) {
    EXPECT_FALSE(c.settings) << "raised " << e.message();
    EXPECT_EQ(e.message(), "Invalid arguments");
    return;
  }
  ASSERT_TRUE(c.settings) << "no RuntimeException";
  // The driver's walk, which also knows the extension options, gives the same settings.
  RunSettings walked = defaults();
  handle_run_arguments(static_cast<int>(argv.size()), argv.data(), walked);
  EXPECT_EQ(walked.directory, s.directory);
  EXPECT_EQ(walked.start_year, s.start_year);
  EXPECT_EQ(walked.gender, s.gender);
  EXPECT_EQ(walked.bootstrap, s.bootstrap);
  const RunSettings& want = *c.settings;
  EXPECT_EQ(s.directory, want.directory);
  EXPECT_EQ(s.start_year, want.start_year);
  EXPECT_EQ(s.end_year, want.end_year);
  EXPECT_EQ(s.base_year, want.base_year);
  EXPECT_EQ(s.iterations, want.iterations);
  EXPECT_EQ(s.gender, want.gender);
  EXPECT_EQ(s.bootstrap, want.bootstrap);
}

const std::nullopt_t kInvalid = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleArguments,
    ::testing::Values(
        CommandLineCase{"NoOptions", {}, defaults()},
        CommandLineCase{"AllOptions",
                        {"-d", "/srv/cps/", "-gender", "1", "-startyear", "1980", "-endyear",
                         "1990", "-baseyear", "1979", "-bootstrap", "1", "-iterations", "20"},
                        defaults_with([](RunSettings& s) {
                          s.directory = "/srv/cps/";
                          s.gender = 1;
                          s.start_year = 1980;
                          s.end_year = 1990;
                          s.base_year = 1979;
                          s.bootstrap = true;
                          s.iterations = 20;
                        })},
        CommandLineCase{"DirectoryLongWordCopiedUnchanged",
                        {"-directory", " odd dir"},
                        defaults_with([](RunSettings& s) { s.directory = " odd dir"; })},
        CommandLineCase{
            "Gender1", {"-gender", "1"}, defaults_with([](RunSettings& s) { s.gender = 1; })},
        CommandLineCase{"Gender2", {"-gender", "2"}, defaults()},
        CommandLineCase{
            "GenderSigned", {"-gender", "+1"}, defaults_with([](RunSettings& s) { s.gender = 1; })},
        CommandLineCase{"Bootstrap1", {"-bootstrap", "1"}, defaults_with([](RunSettings& s) {
                          s.bootstrap = true;
                        })},
        CommandLineCase{"Bootstrap0", {"-bootstrap", "1", "-bootstrap", "0"}, defaults()},
        CommandLineCase{
            "Iter", {"-iter", "7"}, defaults_with([](RunSettings& s) { s.iterations = 7; })},
        CommandLineCase{"IterationsNegative",
                        {"-iterations", "-3"},
                        defaults_with([](RunSettings& s) { s.iterations = -3; })},
        CommandLineCase{"RepeatedOptionTakesLaterValue",
                        {"-startyear", "1990", "-startyear", "2000"},
                        defaults_with([](RunSettings& s) { s.start_year = 2000; })},
        CommandLineCase{"LowestAndHighestYears",
                        {"-startyear", "1000", "-endyear", "9999", "-baseyear", "+01000"},
                        defaults_with([](RunSettings& s) {
                          s.start_year = 1000;
                          s.end_year = 9999;
                          s.base_year = 1000;
                        })},
        CommandLineCase{"MissingValue", {"-startyear"}, kInvalid},
        CommandLineCase{"MissingValueAfterPairs", {"-gender", "1", "-startyear"}, kInvalid},
        CommandLineCase{"CapitalLetter", {"-Gender", "1"}, kInvalid},
        CommandLineCase{"TwoDashes", {"--gender", "1"}, kInvalid},
        CommandLineCase{"PrefixOfOption", {"-start", "1990"}, kInvalid},
        CommandLineCase{"PairsOutOfStep", {"-d", "-gender", "1", "-startyear", "1990"}, kInvalid},
        CommandLineCase{"HelpIsNoOption", {"-h", "x"}, kInvalid},
        // Values an option cannot use are bad command lines too (their messages: below).
        CommandLineCase{"GenderMen", {"-gender", "men"}, kInvalid},
        CommandLineCase{"TrailingCharacters", {"-startyear", "1990x"}, kInvalid}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

// A value that its option cannot use: one message naming the option and the value (printed before
// the usage text), for every numeric option of the usage text.
TEST(CommandLine, BadValueNamesTheOptionAndTheValue) {
  const std::vector<std::pair<std::vector<const char*>, std::string>> cases = {
      {{"-gender", "men"}, "-gender 'men': not a whole number in the range of int"},
      {{"-gender", "0"}, "-gender 0: 1 (men) or 2 (women) is needed"},
      {{"-gender", "3"}, "-gender 3: 1 (men) or 2 (women) is needed"},
      {{"-gender", " 1"}, "-gender ' 1': not a whole number in the range of int"},
      {{"-bootstrap", "2"}, "-bootstrap 2: 0 (off) or 1 (on) is needed"},
      {{"-bootstrap", "yes"}, "-bootstrap 'yes': not a whole number in the range of int"},
      {{"-startyear", "1990x"}, "-startyear '1990x': not a whole number in the range of int"},
      {{"-startyear", ""}, "-startyear '': not a whole number in the range of int"},
      {{"-startyear", "-"}, "-startyear '-': not a whole number in the range of int"},
      {{"-endyear", "9999999999"}, "-endyear '9999999999': not a whole number in the range of int"},
      {{"-endyear", "2147483647"}, "-endyear 2147483647: a year from 1000 to 9999 is needed"},
      {{"-endyear", "100000000"}, "-endyear 100000000: a year from 1000 to 9999 is needed"},
      {{"-baseyear", "999"}, "-baseyear 999: a year from 1000 to 9999 is needed"},
      {{"-iter", "-2147483649"}, "-iter '-2147483649': not a whole number in the range of int"},
      {{"-iterations", "1e3"}, "-iterations '1e3': not a whole number in the range of int"},
      {{"-startyear", "19\x1b[31m"},
       "-startyear '19\\x1b[31m': not a whole number in the range of int"},
  };
  for (const auto& [words, message] : cases) {
    SCOPED_TRACE(message);
    std::vector<const char*> argv = {"earndecomp", "-gender", "1"};
    argv.insert(argv.end(), words.begin(), words.end());
    RunSettings s = defaults();
    try {
      handle_run_arguments(static_cast<int>(argv.size()), argv.data(), s);
      ADD_FAILURE() << "no RuntimeException";
    } catch (const RuntimeException& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
  RunSettings s = defaults();
  const char* smallest[] = {"earndecomp", "-iter", "-2147483648"};
  handle_run_arguments(3, smallest, s);
  EXPECT_EQ(s.iterations, -2147483647 - 1);
}

TEST(CommandLine, UnknownOptionWordAloneIsNotInList) {
  RunSettings s;
  try {
    do_condition("-Gender", "1", &s.directory, &s.start_year, &s.end_year, &s.base_year,
                 &s.iterations, &s.gender, &s.bootstrap);
    ADD_FAILURE() << "no RuntimeException";
  } catch (const RuntimeException& e) {
    EXPECT_EQ(e.message(), "Argument not in list");
  }
}

TEST(CommandLine, HelpIsTheUsageTextThenALineForEveryOtherOption) {
  std::ostringstream usage, help;
  print_usage(usage, "./earndecomp");
  print_help(help, "./earndecomp");
  ASSERT_EQ(help.str().substr(0, usage.str().size()), usage.str());
  const std::string extra = help.str().substr(usage.str().size());
  std::vector<std::string> words = {"-iterations, -iter", "-integrate", "-detail", "-order"};
  for (const RunOption& option : run_options()) words.push_back(option.word);
  for (const std::string& word : words) {
    EXPECT_EQ(extra.find("\t" + word + " "), extra.rfind("\t" + word + " ")) << word;
    EXPECT_NE(extra.find("\t" + word + " "), std::string::npos) << word;
  }
}

TEST(CommandLine, AnUnknownOptionWordIsNamed) {
  RunSettings s;
  const char* argv[] = {"earndecomp", "--gender", "1"};
  try {
    handle_run_arguments(3, argv, s);
    ADD_FAILURE() << "no BadCommandLine";
  } catch (const BadCommandLine& e) {
    EXPECT_TRUE(e.has_reason());
    EXPECT_EQ(e.message(), "unknown option '--gender' (-h lists the options)");
  }
}

TEST(CommandLine, OutputDirectoryOption) {
  RunSettings s;
  const char* argv[] = {"earndecomp", "-outdir", "runs/a", "-gender", "1"};
  handle_run_arguments(5, argv, s);
  EXPECT_EQ(s.output_directory, "runs/a");
  EXPECT_EQ(s.gender, 1);
  EXPECT_EQ(RunSettings().output_directory, "");  // the working directory, as without it

  const char* empty[] = {"earndecomp", "-outdir", ""};
  try {
    handle_run_arguments(3, empty, s);
    ADD_FAILURE() << "no RuntimeException";
  } catch (const RuntimeException& e) {
    EXPECT_NE(e.message().find("-outdir"), std::string::npos) << e.message();
  }
}

// The options of runs in groups: whole decimal numbers in their range, anything else refused with
// a message naming the option and the value.
TEST(CommandLine, GroupOptionsTakeWholeNumbersInRange) {
  struct Case {
    std::vector<const char*> words;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {{"-groupsize", "4"}, true},      {{"-groupsize", "0"}, false},
      {{"-groupsize", "4x"}, false},    {{"-groupsize", ""}, false},
      {{"-resume", "1"}, true},         {{"-resume", "2"}, true},
      {{"-resume", "3"}, false},        {{"-progress", "0"}, true},
      {{"-progress", "yes"}, false},    {{"-seed", "4294967295"}, true},
      {{"-seed", "4294967296"}, false}, {{"-seed", "-1"}, false},
      {{"-integrate", "1"}, true},      {{"-integrate", "2"}, false},
      {{"-integrate", "on"}, false},
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"earndecomp"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    RunSettings s = defaults();
    try {
      handle_run_arguments(static_cast<int>(argv.size()), argv.data(), s);
      EXPECT_TRUE(c.accepted) << c.words[0] << " " << c.words[1];
    } catch (const RuntimeException& e) {
      EXPECT_FALSE(c.accepted) << c.words[0] << " " << c.words[1];
      EXPECT_EQ(e.message().rfind(std::string(c.words[0]) + " '" + c.words[1] + "':", 0), 0u)
          << e.message();
    }
  }
  RunSettings s = defaults();
  const char* argv[] = {"earndecomp", "-groupsize", "3",     "-resume", "1",
                        "-progress",  "1",          "-seed", "42"};
  handle_run_arguments(9, argv, s);
  EXPECT_EQ(s.group_size, 3);
  EXPECT_TRUE(s.resume);
  EXPECT_TRUE(s.progress);
  EXPECT_EQ(s.seed, 42u);
  EXPECT_FALSE(s.integrate_pit);
  const char* integrate[] = {"earndecomp", "-integrate", "1"};
  handle_run_arguments(3, integrate, s);
  EXPECT_TRUE(s.integrate_pit);
  EXPECT_EQ(RunSettings().seed, 5489u);
  EXPECT_EQ(RunSettings().group_size, 0);
}

TEST(CommandLine, UsageTextByteForByte) {
  std::ostringstream out;
  print_usage(out, "./earndecomp");
  EXPECT_EQ(out.str(),
            "Usage: ./earndecomp [-d, -gender, ...] command parameters\n"
            "\t-d directory \t\tDirectory where data is stored\n"
            "\t-gender 1/2 \t\tGender 1=males, 2=females (default)\n"
            "\t-startyear year \tYear for start of analysis\n"
            "\t-endyear year \t\tYear for end of analysis\n"
            "\t-baseyear year \t\tYear for baseyear of analysis\n"
            "\t-bootstrap 0/1 \t\t\n"
            "\n");
}

// The weighting options: the column of the survey weights (20 or later, since the model reads
// columns 0 to 19) and the switch of the wage regression's weights; a value they cannot use is
// named in the message.
TEST(CommandLine, WeightingOptions) {
  struct Case {
    std::vector<const char*> words;
    std::optional<int> column;
    bool wage_weights;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {{}, std::nullopt, true, nullptr},
      {{"-weights", "20"}, 20, true, nullptr},
      {{"-weights", "57", "-wageweights", "0"}, 57, false, nullptr},
      {{"-wageweights", "1", "-bootstrap", "1"}, std::nullopt, true, nullptr},
      {{"-weights", "19"},
       std::nullopt,
       true,
       "-weights 19: columns 0 to 19 are read by the model; the survey weights must be in column "
       "20 or later"},
      {{"-weights", "20x"},
       std::nullopt,
       true,
       "-weights '20x': not a whole number in the range of int"},
      {{"-weights", ""}, std::nullopt, true, "-weights '': not a whole number in the range of int"},
      {{"-wageweights", "2"},
       std::nullopt,
       true,
       "-wageweights '2': expected a whole number from 0 to 1"},
      {{"-wageweights", "yes"},
       std::nullopt,
       true,
       "-wageweights 'yes': expected a whole number from 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "no option" : std::string(c.words[0]) + " " + c.words[1]);
    const ReadLine read = read_line(c.words);
    if (read.error) {
      ASSERT_NE(c.error, nullptr) << *read.error;
      EXPECT_EQ(*read.error, c.error);
      continue;
    }
    EXPECT_EQ(c.error, nullptr) << "accepted";
    const RunSettings& s = read.settings;
    EXPECT_EQ(s.weights_column, c.column);
    EXPECT_EQ(s.wage_weights, c.wage_weights);
  }
}

// The order of the chain (1 or 2, default 1) and the detailed decomposition (0 or 1, default 0).
TEST(CommandLine, OrderAndDetailOptions) {
  struct Case {
    std::vector<const char*> words;
    int order;
    bool detail;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {{}, 1, false, nullptr},
      {{"-order", "2", "-detail", "1"}, 2, true, nullptr},
      {{"-order", "1", "-detail", "0"}, 1, false, nullptr},
      {{"-order", "3"}, 1, false, "-order '3': expected a whole number from 1 to 2"},
      {{"-order", "0"}, 1, false, "-order '0': expected a whole number from 1 to 2"},
      {{"-detail", "2"}, 1, false, "-detail '2': expected a whole number from 0 to 1"},
      {{"-detail", "yes"}, 1, false, "-detail 'yes': expected a whole number from 0 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "no option" : std::string(c.words[0]) + " " + c.words[1]);
    const ReadLine read = read_line(c.words);
    if (read.error) {
      ASSERT_NE(c.error, nullptr) << *read.error;
      EXPECT_EQ(*read.error, c.error);
      continue;
    }
    EXPECT_EQ(c.error, nullptr) << "accepted";
    const RunSettings& s = read.settings;
    EXPECT_EQ(s.order, c.order);
    EXPECT_EQ(s.detail, c.detail);
  }
}

// The participation/hours split (1 or 2, default 1), refused with the reverse chain and with the
// detailed decomposition, whose contributions add up to split 1's components.
TEST(CommandLine, SplitOption) {
  struct Case {
    std::vector<const char*> words;
    int split;
    const char* error;  // nullptr: accepted
  };
  const std::vector<Case> cases = {
      {{}, 1, nullptr},
      {{"-split", "2"}, 2, nullptr},
      {{"-split", "1", "-order", "2", "-detail", "1"}, 1, nullptr},
      {{"-split", "3"}, 1, "-split '3': expected a whole number from 1 to 2"},
      {{"-split", "2", "-order", "2"},
       1,
       "-split 2 corrects the forward chain's participation/hours split; it cannot be combined "
       "with -order 2"},
      {{"-split", "2", "-detail", "1"},
       1,
       "-split 2 moves r3 and r4, which the covariate groups' contributions of -detail 1 would no "
       "longer add up to; it cannot be combined with -detail 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? "no option" : std::string(c.words[0]) + " " + c.words[1]);
    const ReadLine read = read_line(c.words);
    if (read.error) {
      ASSERT_NE(c.error, nullptr) << *read.error;
      EXPECT_EQ(*read.error, c.error);
      continue;
    }
    EXPECT_EQ(c.error, nullptr) << "accepted";
    EXPECT_EQ(read.settings.split, c.split);
  }
}

}  // namespace
