#include "run/record/ComparisonRecord.h"

#include <string>

#include "run/settings/Comparison.h"

nlohmann::ordered_json comparison_json(const RunSettings& s) {
  const std::string own = gender_name(s.gender);
  const std::string other = gender_name(base_gender(s));
  nlohmann::ordered_json j;
  j["kind"] = "gender_gap";
  j["year_side"] = {{"gender", s.gender}, {"tables", own + "'s table of each year"}};
  j["base_side"] = {{"gender", base_gender(s)}, {"tables", other + "'s table of the same year"}};
  j["gap"] = own + " minus " + other + ": r1 - r5";
  if (s.order == 2) {
    j["levels"] = "L1 " + own + "'s fitted mean; L2 " + other + "'s people under " + own +
                  "'s hours logits and wage coefficients (L1 - L2 composition); L3 also with " +
                  other + "'s wage coefficients (L2 - L3 wage structure); L4 " + other +
                  "'s hours, counted where " + own +
                  "'s logits give positive hours (L3 - L4 hours); L5 " + other +
                  "'s fitted mean (L4 - L5 participation)";
  } else {
    j["levels"] = "r1 " + own + "'s fitted mean; r2 with " + other +
                  "'s participation; r3 also with " + other + "'s hours; r4 also with " + other +
                  "'s wage structure; r5 " + other + "'s fitted mean (r4 - r5 composition)";
  }
  return j;
}
