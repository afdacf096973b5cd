#pragma once
// The components of the total change of both genders side by side, one line per year (men's
// five columns, then women's), with bootstrap standard errors under the estimates; the intervals
// stay in each gender's own table, which this one names. Both reports must share the base year.
#include <string>
#include <vector>

#include "report/model/Document.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

struct GenderReport {
  const std::vector<YearReport>* report;
  const RunDescription* run;
};

// "men_women" (men first), from the genders of the two runs.
std::string both_genders_slug(const GenderReport& a, const GenderReport& b);

// The LaTeX file (decomposition_<men_women>.tex): the one table, with its caption and notes.
Document both_genders_tables(GenderReport a, GenderReport b);

// The Markdown file (decomposition_<men_women>.md).
Document both_genders_document(GenderReport a, GenderReport b);
