#pragma once
// The two sides of each year's comparison. The year side is always this gender's table of the
// year. The base side is this gender's table of the base year (the change since the base year),
// or with -gap 1 the other gender's table of the same year (the gap between the genders): r1 is
// then this gender's fitted mean, r5 the other gender's, and r2 to r4 move participation, hours
// and the wage structure, in turn, to the other gender's.
#include <string>
#include <vector>

#include "run/settings/RunSettings.h"

// One input table of a run: its year, the gender whose table it is and its path.
struct RunTable {
  int year = 0;
  int gender = 0;
  std::string path;
};

// The gender whose tables form the base side: the other one with -gap 1, else this one.
int base_gender(const RunSettings& settings);

// The year of the base side's table when year `year` is analysed: the year itself with -gap 1,
// else the base year.
int base_table_year(const RunSettings& settings, int year);

// The path of the base side's table when year `year` is analysed.
std::string base_input_path(const RunSettings& settings, int year);

// The tables a run reads, each once, in the order they are checked and recorded: the base year's
// first, then the years of the range; with -gap 1 per year of the range this gender's table, then
// the other gender's.
std::vector<RunTable> run_tables(const RunSettings& settings);

// "women", "men": the gender's name in a message.
const char* gender_name(int gender);

// Why the command line's settings cannot form a gap run, or an empty text: with -gap 1 the base
// side of every year is the other gender's table of that year, so -baseyear has nothing to set,
// and a range without a year has no gap to decompose.
std::string comparison_fault(const RunSettings& settings);

// A message of the estimator that names the two sides as a year and its base year, worded for
// the run's comparison: unchanged without -gap 1; in a gap run "the base year's" is the other
// gender's table ("men's") and "the year's" this gender's ("women's"), as in "counterfactuals r2
// to r4 extrapolate men's hours model: ... 7% of women's weight ...".
std::string sides_worded(const RunSettings& settings, std::string text);
