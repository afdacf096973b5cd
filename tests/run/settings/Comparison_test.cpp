#include "run/settings/Comparison.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "run/settings/CommandLine.h"

namespace {

// The settings of `earndecomp <words>`, or the message of the error the line raises.
struct ReadLine {
  RunSettings settings;
  std::optional<std::string> error;
};
ReadLine read_line(std::vector<const char*> words) {
  words.insert(words.begin(), "earndecomp");
  ReadLine read;
  read.settings.directory = "/data/";
  try {
    handle_run_arguments(static_cast<int>(words.size()), words.data(), read.settings);
  } catch (const RuntimeException& e) {
    read.error = e.message();
  }
  return read;
}

std::vector<std::string> paths_of(const std::vector<RunTable>& tables) {
  std::vector<std::string> paths;
  for (const RunTable& t : tables) paths.push_back(t.path);
  return paths;
}

// With -gap 1 every year is checked and recorded with both genders' tables, this gender's first,
// and its base side is the other gender's table of the same year; without it the base year's
// table comes first and is every year's base side, as before.
TEST(Comparison, TablesOfEachSide) {
  const ReadLine gap = read_line({"-gap", "1", "-startyear", "2018", "-endyear", "2019"});
  ASSERT_FALSE(gap.error) << *gap.error;
  const RunSettings& s = gap.settings;
  EXPECT_TRUE(s.gap);
  EXPECT_EQ(base_gender(s), 1);
  EXPECT_EQ(base_table_year(s, 2019), 2019);
  EXPECT_EQ(base_input_path(s, 2019), "/data/data_2019_males_2020_MR_1.txt");
  const std::vector<RunTable> tables = run_tables(s);
  const std::vector<std::string> expected = {
      "/data/data_2018_females_2020_MR_1.txt", "/data/data_2018_males_2020_MR_1.txt",
      "/data/data_2019_females_2020_MR_1.txt", "/data/data_2019_males_2020_MR_1.txt"};
  EXPECT_EQ(paths_of(tables), expected);
  EXPECT_EQ(table_paths(s), expected);
  ASSERT_EQ(tables.size(), 4u);
  EXPECT_EQ(tables[1].year, 2018);
  EXPECT_EQ(tables[1].gender, 1);
  EXPECT_EQ(tables[2].gender, 2);

  const ReadLine men = read_line({"-gap", "1", "-gender", "1", "-startyear", "2019"});
  ASSERT_FALSE(men.error) << *men.error;
  EXPECT_EQ(base_gender(men.settings), 2);
  EXPECT_EQ(base_input_path(men.settings, 2019), "/data/data_2019_females_2020_MR_1.txt");

  const ReadLine years = read_line({"-startyear", "2018", "-endyear", "2019", "-baseyear", "1990"});
  ASSERT_FALSE(years.error) << *years.error;
  EXPECT_FALSE(years.settings.gap);
  EXPECT_EQ(base_gender(years.settings), 2);
  EXPECT_EQ(base_input_path(years.settings, 2019), "/data/data_1990_females_2020_MR_1.txt");
  EXPECT_EQ(paths_of(run_tables(years.settings)),
            (std::vector<std::string>{"/data/data_1990_females_2020_MR_1.txt",
                                      "/data/data_2018_females_2020_MR_1.txt",
                                      "/data/data_2019_females_2020_MR_1.txt"}));
  EXPECT_EQ(table_paths(years.settings), paths_of(run_tables(years.settings)));
}

TEST(Comparison, RefusedSettings) {
  const struct {
    std::vector<const char*> words;
    const char* error;
  } cases[] = {
      {{"-gap", "1", "-baseyear", "2019"},
       "-baseyear has no meaning with -gap 1: each year is compared with the other gender's "
       "table of the same year"},
      {{"-baseyear", "2019", "-gap", "1"},
       "-baseyear has no meaning with -gap 1: each year is compared with the other gender's "
       "table of the same year"},
      {{"-gap", "1", "-startyear", "2019", "-endyear", "2018"},
       "-gap 1 needs at least one year: -startyear 2019 is after -endyear 2018"},
      {{"-gap", "2"}, "-gap '2': expected a whole number from 0 to 1"},
  };
  for (const auto& c : cases) {
    const ReadLine read = read_line(c.words);
    ASSERT_TRUE(read.error) << c.words[0] << " " << c.words[1] << " accepted";
    EXPECT_EQ(*read.error, c.error);
  }
  // Without -gap a base year and an empty range are as they always were.
  EXPECT_FALSE(read_line({"-gap", "0", "-baseyear", "2019"}).error);
  EXPECT_FALSE(read_line({"-startyear", "2019", "-endyear", "2018"}).error);
}

// The extrapolation flag's sentence names the sides by the genders in a gap run.
TEST(Comparison, MessagesNameTheSidesOfTheComparison) {
  const std::string text =
      "counterfactuals r2 to r4 extrapolate the base year's hours model: 7% of the year's weight "
      "lies outside; read the components of this year as unreliable";
  const ReadLine years = read_line({});
  EXPECT_EQ(sides_worded(years.settings, text), text);
  const ReadLine gap = read_line({"-gap", "1"});
  EXPECT_EQ(sides_worded(gap.settings, text),
            "counterfactuals r2 to r4 extrapolate men's hours model: 7% of women's weight lies "
            "outside; read the components of this year's gap as unreliable");
}

}  // namespace
