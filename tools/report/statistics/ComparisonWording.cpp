/*
 * Turns texts written for a comparison with a base year into those of a gap between two groups, by
 * ordered search and replace. worded applies each pair of gap_phrases to the whole text in turn,
 * so a later pair sees what the earlier ones left. The group names in the phrases, in gap_line and
 * in reference_group all come from own_group and other_group, which keeps them consistent. For a
 * run without gap_other_gender, worded returns its text unchanged and gap_line is empty.
 */
#include "report/statistics/ComparisonWording.h"

#include <utility>
#include <vector>

namespace {

// Code 1 is men; any other value is named women.
std::string group_name(int gender) { return gender == 1 ? "men" : "women"; }

std::string capitalised(std::string word) {
  // The shift holds only for a lower-case ASCII first letter, which both group names have.
  if (!word.empty()) word[0] = static_cast<char>(word[0] - 'a' + 'A');
  return word;
}

std::string own_group(const RunDescription& run) {
  // When the run does not give its own gender, it is taken as the opposite of the other one: 3 - 1
  // = 2 for women, 3 - 2 = 1 for men. With neither known, the result is women.
  return group_name(run.gender.value_or(3 - run.gap_other_gender.value_or(1)));
}

std::string other_group(const RunDescription& run) {
  return group_name(run.gap_other_gender.value_or(1));
}

// Phrases of the outputs of a run against a base year and what a gap report says instead, the
// longer phrases before the shorter ones they contain.
std::vector<std::pair<std::string, std::string>> gap_phrases(const RunDescription& run) {
  const std::string own = own_group(run);
  const std::string other = other_group(run);
  const std::string Own = capitalised(own);
  const std::string Other = capitalised(other);
  // Order matters: if "Shares of the total change" came before its longer form, "Shares of the
  // total change from the base year" would end as "Shares of the gap from the base year". Matching
  // is literal and case-sensitive, hence the separate entries for "Change" and "change", and the
  // spaces, bars and braces that confine short patterns to their place. Whoever rewords a text in
  // a writer must change its pattern here too, or a gap report keeps the base-year wording.
  return {
      {"Decomposition of the change in mean modelled earnings from the base year",
       "Decomposition of the gender gap in mean modelled earnings"},
      {"Bootstrap distributions of the change in mean modelled earnings from the base year",
       "Bootstrap distributions of the gender gap in mean modelled earnings"},
      {"Change in mean modelled earnings from the base year",
       "Gender gap in mean modelled earnings"},
      {"Shares of the total change from the base year", "Shares of the gender gap"},
      {"Shares of the change from the base year", "Shares of the gender gap"},
      {"Change from the base year", "Gender gap"},
      {"change from the base year", "gender gap"},
      {"components of the change", "components of the gap"},
      {"Components of the total change", "Components of the gap"},
      {"Shares of the total change", "Shares of the gap"},
      {"Total\\\\change", "Gap"},
      {"Total change", "Gap"},
      {"total change", "gap"},
      // The hours mark: measured in the year comparison; the gap's settings covered it.
      {"in the coverage suite (docs/inference.md) no interval kind covered",
       "in the coverage suite's year comparisons (docs/inference.md) no interval kind covered"},
      {"(the bootstrap measures only part of its bias); read them as descriptive.",
       "(the bootstrap measures only part of its bias); in its gap settings (women against men, "
       "2019) the default interval covered it at 0.945 and 0.96, but the split still rests on "
       "where two separately estimated participation models agree: read them as descriptive."},
      {"switched to the base year in turn", "switched to " + other + "'s in turn"},
      {"both years' hours models", "both genders' hours models"},
      {"the survey year and the base year", own + "'s and " + other + "'s tables of the year"},
      // The levels' heads (Markdown, CSV-free texts, chart legends).
      {"r1 year fitted", "r1 " + own + " fitted"},
      {"r2 base participation", "r2 " + other + "'s participation"},
      {"r3 base hours", "r3 " + other + "'s hours"},
      {"r4 base wage structure", "r4 " + other + "'s wage structure"},
      {"r5 base year fitted", "r5 " + other + " fitted"},
      {"L1 year fitted", "L1 " + own + " fitted"},
      {"L2 base people", "L2 " + other + "'s people"},
      {"L3 base wage structure", "L3 " + other + "'s wage structure"},
      {"L4 base hours", "L4 " + other + "'s hours"},
      {"L5 base year fitted", "L5 " + other + " fitted"},
      {"r1: fitted, survey year", "r1: fitted, " + own},
      {"r5: fitted, base year", "r5: fitted, " + other},
      {"base-year ", other + "'s "},
      // The LaTeX tables' stacked heads of the levels.
      {"}}Base year\\\\fitted", "}}" + Other + "\\\\fitted"},
      {"}}Base wage\\\\", "}}" + Other + "'s wage\\\\"},
      {"}}Base\\\\", "}}" + Other + "'s\\\\"},
      {"}}Fitted\\\\", "}}" + Own + "\\\\fitted\\\\"},
      // The sentences that say what each level holds.
      {"the survey year's", own + "'s"},
      {"the base year's", other + "'s"},
      {"the year's hours", own + "'s hours"},
      {"the year's fitted", own + "'s fitted"},
      {" for a survey year and ", " for " + own + " and "},
      {" for the survey year, ", " for " + own + ", "},
      {" for the base year", " for " + other},
      {" (base year)", " (" + other + ")"},
      {"{base year}", "{" + other + "}"},
      {" (base)", " (" + other + ")"},
      {"against base year", "against " + other},
      {"| base year |", "| " + other + " |"},
      {"| survey year |", "| " + own + " |"},
  };
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text, so a replacement is not searched again for the
  // same pattern and the loop ends even if it contains it. `from` must not be empty, because an
  // empty string is found at every position.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

bool is_gap(const RunDescription& run) { return run.gap_other_gender.has_value(); }

std::string worded(const RunDescription& run, std::string text) {
  if (!is_gap(run)) return text;
  // The pairs are built anew for each call, since their replacements hold the names of this run's
  // groups.
  for (const auto& [from, to] : gap_phrases(run)) replace_all(text, from, to);
  return text;
}

std::string reference_group(const RunDescription& run) {
  // The answer is meaningful for a gap run; without one, the fallbacks of own_group and
  // other_group still supply a name.
  return run.order == ChainOrder::kReverse ? own_group(run) : other_group(run);
}

std::string gap_line(const RunDescription& run) {
  if (!is_gap(run)) return {};
  const std::string own = own_group(run);
  const std::string other = other_group(run);
  // The two chains need separate texts because they switch in a different order. The reverse one
  // changes the characteristics first, so composition is its first step, L1 - L2, valued at this
  // group's own structure.
  if (run.order == ChainOrder::kReverse) {
    return "Gap: " + own + " minus " + other +
           " in the same year (L1 - L5); reference group: " + own + ". L2 takes " + other +
           "'s characteristics under " + own + "'s hours models and wage coefficients, L3 also " +
           other + "'s wage coefficients, L4 " + "also " + other +
           "'s hours: composition (L1 - L2) values the difference in " + "characteristics at " +
           own + "'s structure, the wage structure (L2 - L3) is evaluated " + "at " + other +
           "'s characteristics; -order 1 makes " + other + " the reference group.";
  }
  // In the forward chain the characteristics change last, after the participation, hours and wage
  // models, so composition is r4 - r5 and is valued at the other group's structure. For a run of
  // women the line opens with "Gap: women minus men", so a negative gap means that the women's
  // mean is lower.
  return "Gap: " + own + " minus " + other +
         " in the same year (r1 - r5); reference group: " + other + ". r2 takes " + other +
         "'s participation model, r3 also " + other + "'s hours model, r4 also " + other +
         "'s wage coefficients: composition (r4 - r5) " +
         "values the difference in characteristics at " + other + "'s structure, the wage " +
         "structure (r3 - r4) is evaluated at " + own + "'s characteristics; -order 2 makes " +
         own + " the reference group.";
}
