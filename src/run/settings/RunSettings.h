#pragma once
// The settings of one run, as the command line leaves them, and the facts that follow from them
// alone: the years of the run and the input tables it reads.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "run/settings/SurveyDesign.h"

struct RunSettings {
  std::string directory;  // data directory, used exactly as given (should end in "/")
  int start_year = 1976;
  int end_year = 2019;
  int base_year = 1976;
  int iterations = 500;
  int gender = 2;  // 1 = men, 2 = women
  bool bootstrap = false;
  // The option words and their values as the command line gave them, in order: what the
  // processes compare before they start and what the warnings and checks of the options ask
  // ("was -iterations given?"), so that nothing reads the raw command line again.
  std::vector<std::pair<std::string, std::string>> given;
  // Settings of the other options (below); each default keeps the run as the seven options
  // above define it.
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

  // -integrate 1: every hours category of the third step is its exact expectation over the
  // row's PIT interval instead of its value at one drawn PIT value (no PIT draws; estimates
  // without simulation noise, the same on any process layout up to the order of additions).
  bool integrate_pit = false;
  // -basecentring 0|1: 1 evaluates the base year's hours logits on the year's rows re-centred at
  // the base year's shares of column 14 (estimation/BaseCentring.h); 0 (default) at the year's own
  // shares.
  bool base_centring = false;

  int group_size = 0;      // -groupsize P: processes per group; 0 = the world is one group
  bool resume = false;     // continue the bootstrap files already in the folder: -resume 1,
                           // or -resume 2 when the folder holds a run to continue
  int resume_option = -1;  // -resume as given: -1 (not given), 0 (start afresh), 1, 2
  // On world process 0, the note of what starting afresh replaces in the folder (-resume 0 over
  // a bootstrap run's files, or a finished run whose inputs changed): said once the inputs have
  // passed their checks, since a run they refuse replaces nothing.
  std::string folder_note;
  bool progress = false;  // -progress 1: replications done, rate and time left on stderr
  // -extrapolationcheck 1: the extrapolation check's measures of every year on stderr, flagged
  // or not (estimation/Extrapolation.h).
  bool extrapolation_check = false;
  std::uint32_t seed = 5489;  // -seed S: seed of the run's random engine
  // -cluster, -strata, -repweights, -repvariance: the survey design the replications respect.
  SurveyDesign design;

  // -order 1|2: the order of the chain of five levels; 1 (the default) participation, hours, wage
  // structure, composition; 2 the reverse, composition first (estimation/ReverseChain.h).
  int order = 1;
  // -detail 0|1: also split the wage-structure and composition components by covariate group,
  // written per year to a detail file beside the bootstrap files.
  bool detail = false;
  // -gap 0|1: 1 compares each year's table of this gender with the other gender's table of the
  // same year, the gap between the genders (run/settings/Comparison.h); 0 (default) with this
  // gender's table of the base year.
  bool gap = false;
  // -split 1|2: how the hours margin r1 - r3 is split into participation and hours. 1 (the
  // default) the chain's own r1 - r2 and r2 - r3; 2 the same with the bias that the threshold
  // logits' estimation noise puts into r2, r3 and r4 removed (estimation/SplitCorrection.h);
  // r1 and r5 stay.
  int split = 1;
};

// Years of the run, start to end (none when the start year is after the end year).
int year_count(const RunSettings& settings);

// The input table of a year: the data directory, used exactly as given, then the table's name.
std::string input_path(const RunSettings& settings, int year);

// The years whose tables a run reads, each once: the base year first, then the years of the range.
std::vector<int> run_years(const RunSettings& settings);

// The tables of a run, each once: the base year's first, then the years of the range.
std::vector<std::string> table_paths(const RunSettings& settings);
