#pragma once
// What a figure's caption says in a paper, in at most four lines of an article's text block:
// the run's warnings (an unfinished run, years without a point estimate), what is shown and for
// whom, the unit of the values, the intervals with their kind and replications, and one sentence
// for the flagged years. The long description (the marks, why an estimate lies outside its
// interval, each flagged year's reasons) stays in the chart's .caption.txt; what applies to
// every output of the report (weighting, PIT values, the interval method) is in its notes file.
#include <string>
#include <vector>

struct FigureCaption {
  std::vector<std::string> cautions;  // sentences, said first
  std::string shown;                  // what is shown, for whom: the chart's title
  std::string unit;                   // "Units: ...", a sentence
  std::string intervals;              // "Bars: 95% ... intervals from 20 ...", or empty
  bool flagged = false;               // some year is flagged in the run record
};

// The caption as sentences, in that order (each ends with a full stop).
std::vector<std::string> figure_caption_sentences(const FigureCaption& caption);
