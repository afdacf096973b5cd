#pragma once
// What the tests of the report's tables share: the description of a run (its gender, base year
// 1980, normal intervals, the order of its chain; nothing from a record) and a look for a part of
// an output's text.
#include <string>

#include "report/statistics/RunDescription.h"

namespace report_test {

// A run of the gender and order of the chain, base year 1980, with normal intervals.
inline RunDescription run_of(int gender, ChainOrder order = ChainOrder::kForward) {
  RunDescription run;
  run.gender = gender;
  run.base_year = 1980;
  run.interval = IntervalKind::kNormal;
  run.order = order;
  return run;
}

// Whether `text` holds `part`.
inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// LaTeX text with its minus signs in ASCII ("r1 $-$ r5" reads "r1 - r5"), to look for the
// sentences the plain-text outputs share.
inline std::string ascii_minus(std::string tex) {
  for (std::size_t at = tex.find("$-$"); at != std::string::npos; at = tex.find("$-$", at)) {
    tex.replace(at, 3, "-");
  }
  return tex;
}

}  // namespace report_test
