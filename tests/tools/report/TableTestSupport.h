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

}  // namespace report_test
