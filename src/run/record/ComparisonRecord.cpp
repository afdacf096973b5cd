/*
 * Puts into words what a gap run compares: the run's own gender on the year side, the one from
 * base_gender on the base side, and the five levels between their fitted means.
 */
#include "run/record/ComparisonRecord.h"

#include <string>

#include "run/settings/Comparison.h"

void record_comparison(const RunSettings& s, RunRecord& r) {
  const std::string own = gender_name(s.gender);
  const std::string other = gender_name(base_gender(s));
  r.gap = true;
  r.year_side_gender = s.gender;
  r.year_side_tables = own + "'s table of each year";
  r.base_side_gender = base_gender(s);
  r.base_side_tables = other + "'s table of the same year";
  r.gap_words = own + " minus " + other + ": r1 - r5";
  // Order 2 takes the same steps in reverse: composition comes first (L1 - L2) and participation
  // last (L4 - L5), while any other order starts with participation and ends with composition. The
  // ends are the same, so gap_words holds for both.
  if (s.order == 2) {
    r.levels_words = "L1 " + own + "'s fitted mean; L2 " + other + "'s people under " + own +
                     "'s hours logits and wage coefficients (L1 - L2 composition); L3 also with " +
                     other + "'s wage coefficients (L2 - L3 wage structure); L4 " + other +
                     "'s hours, counted where " + own +
                     "'s logits give positive hours (L3 - L4 hours); L5 " + other +
                     "'s fitted mean (L4 - L5 participation)";
  } else {
    r.levels_words = "r1 " + own + "'s fitted mean; r2 with " + other +
                     "'s participation; r3 also with " + other + "'s hours; r4 also with " + other +
                     "'s wage structure; r5 " + other + "'s fitted mean (r4 - r5 composition)";
  }
}
