#pragma once
// The change of the gender gap between two years of a gap run (-gap 1), and of each of its
// components: for a quantity q (the gap r1 - r5, participation, hours, wage structure,
// composition, and the hours distribution r1 - r3 beside them)
//   change = q(second year) - q(first year),
//   SE     = sqrt(SE(first)^2 + SE(second)^2),
// since the two years' estimates come from separate samples (both genders' tables of each year)
// whose replications are drawn independently; the interval is the normal one, change -/+ 1.96 SE.
// Written as gap_change_<gender>.csv, .md and .tex (--gap-change FIRST SECOND).
#include <string>
#include <vector>

#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

struct GapChangeRow {
  int quantity = 0;  // kTotalChange, kParticipation, ... (Decomposition.h)
  Summary first;     // the quantity in the first year
  Summary second;    // in the second
  double change = 0;
  double se = 0;  // NaN when either year has no standard error
  double ci_low = 0;
  double ci_high = 0;
};

struct GapChange {
  int first_year = 0;
  int second_year = 0;
  std::vector<GapChangeRow> rows;
};

// The change between `first_year` and `second_year` of the report. Raises InputError when either
// year is not in the report or has no point estimate.
GapChange gap_change(const std::vector<YearReport>& report, int first_year, int second_year);

std::string gap_change_csv(const GapChange& change, const RunDescription& run);
std::string gap_change_markdown(const GapChange& change, const RunDescription& run);
std::string gap_change_latex(const GapChange& change, const RunDescription& run);
