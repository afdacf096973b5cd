/*
 * Turns a RunDescription into the wording that the report's outputs share: labels and header
 * lines, the settings by which two runs are compared, and the notes on intervals and standard
 * errors. interval_note_parts writes one sentence or more per subject and leaves a subject empty
 * where it does not apply; interval_notes, run_notes and report_notes flatten those parts into
 * lists, skipping the empty ones. own_note then recognises a table's note by rebuilding the same
 * sentences and comparing them exactly, so a sentence has to come out the same each time it is
 * built. The functions keep no state between calls and work only from their arguments.
 */
#include "report/statistics/RunDescription.h"

#include <algorithm>
#include <utility>

#include "report/statistics/ComparisonWording.h"

// Only an absent gender is reported as not given; a value other than 1 reads as women here and in
// gender_slug, so the field must hold 1 or 2.
std::string gender_label(const RunDescription& run) {
  if (!run.gender) return "Gender not given";
  return *run.gender == 1 ? "Men" : "Women";
}

std::string gender_slug(const RunDescription& run) {
  if (!run.gender) return "gender-unknown";
  return *run.gender == 1 ? "men" : "women";
}

// For example, "levels" for a women's run against 1976 gives "levels-women-1976"; with neither
// gender nor base year known it gives "levels-gender-unknown-base-unknown".
std::string label_stem(const std::string& what, const RunDescription& run) {
  return what + "-" + gender_slug(run) + "-" +
         (run.base_year ? std::to_string(*run.base_year) : std::string("base-unknown"));
}

std::string year_span(const std::vector<YearReport>& report) {
  if (report.empty()) return "no years";
  // Takes the ends of the vector without searching for the smallest and largest year, so the
  // report must be in ascending order. Gaps do not show: rows for 1976, 1990 and 2019 give the
  // span 1976 to 2019, and a single row gives just its year.
  const int first = report.front().year;
  const int last = report.back().year;
  return first == last ? std::to_string(first)
                       : std::to_string(first) + "\u2013" + std::to_string(last);
}

std::string subject_line(const RunDescription& run, const std::vector<YearReport>& report) {
  // The gap case comes first because such a run has no base year and would otherwise read "base
  // year not given". Reading gap_other_gender without a check relies on is_gap holding only when
  // that field is set.
  if (is_gap(run)) {
    return gender_label(run) + " minus " + (*run.gap_other_gender == 1 ? "men" : "women") +
           ", reference group " + reference_group(run) + ", " + year_span(report);
  }
  const std::string base =
      run.base_year ? "base year " + std::to_string(*run.base_year) : "base year not given";
  return gender_label(run) + ", " + base + ", " + year_span(report);
}

std::string weighting_line(const RunDescription& run) {
  // Unknown is said only when all three texts are empty. If even one is present, the line lists
  // all three and puts "not recorded" for the missing ones.
  if (run.survey_weights.empty() && run.bootstrap_weights.empty() && run.wage_regression.empty()) {
    return "unknown (no run record; see the README)";
  }
  const auto part = [](const char* name, const std::string& value) {
    return std::string(name) + ": " + (value.empty() ? "not recorded" : value);
  };
  return part("survey weights", run.survey_weights) + "; " +
         part("bootstrap weights", run.bootstrap_weights) + "; " +
         part("wage regression", run.wage_regression);
}

std::string units_line(const RunDescription& run) {
  return "Units: " + (run.units.empty() ? std::string(kDefaultUnits) : run.units);
}

std::string pit_line(const RunDescription& run) {
  // An empty mode gives an empty line, which run_notes tests before adding its full stop.
  // numbers_settings reads the same empty mode as "drawn" once the run has a record.
  if (run.pit_mode.empty()) return "";
  if (run.pit_mode != "integrated") return "PIT values: " + run.pit_mode;
  return "PIT values: integrated (each hours category is its exact expectation over the row's PIT "
         "interval: no simulation noise, the same estimates on any number of processes)";
}

std::string centring_line(const RunDescription& run) {
  if (!run.base_centring) return "";
  return "Centring: the counterfactuals are centred at the base year (-basecentring 1): each year "
         "row is re-centred at the base year's shares of column 14 before the base year's hours "
         "models see it, so r2 to r4 give the year's people the participation and hours of "
         "base-year people with the same characteristics, and differ from the counterfactuals at "
         "the year's own centring (the estimator's default)";
}

std::string centring_short_line(const RunDescription& run) {
  if (!run.base_centring) return "";
  return "Counterfactuals centred at the base year (-basecentring 1): the year's rows are "
         "re-centred at the base year's shares, so r2 to r4 differ from the default ones";
}

// Builds the list that settings_sentence prints and differing_settings compares. The names are the
// keys by which two runs' settings are matched, so renaming one changes both the text and the
// matching.
std::vector<RunSetting> numbers_settings(const RunDescription& run, bool bootstrap) {
  const auto setting = [](std::string name, std::string value) {
    RunSetting s;
    s.name = std::move(name);
    s.value = std::move(value);
    return s;
  };
  std::vector<RunSetting> settings{setting("weighting", weighting_line(run))};
  // Without a record the other settings would only be defaults, so the list stops at the
  // weighting, and known = false keeps differing_settings from reporting a difference that nobody
  // can establish.
  if (run.records.empty()) {
    settings.front().known = false;
    return settings;
  }
  // Two runs that differ only in their bootstrap weights print different weighting lines but
  // compare as equal. The "; " also keeps this text from being empty when both parts are, so the
  // comparison does not fall back to the full value.
  settings.front().compared = run.survey_weights + "; " + run.wage_regression;
  settings.push_back(setting("PIT values", run.pit_mode.empty() ? "drawn" : run.pit_mode));
  if (run.base_centring) {
    settings.push_back(setting("centring", "at the base year (-basecentring 1)"));
  } else {
    // The default centring stays in the list although it is not printed: a run centred at the base
    // year must find an entry of the same name in the other run, or the difference would go
    // unreported.
    settings.push_back(setting("centring", "at the year's own shares"));
    settings.back().said = false;
  }
  settings.push_back(setting("order of the chain",
                             run.order == ChainOrder::kReverse ? "reverse (-order 2)" : "forward"));
  // A run without replications has no standard errors to compare: its columns show none.
  if (bootstrap) settings.push_back(setting("standard errors", run.variance_method));
  return settings;
}

std::string settings_sentence(const std::vector<RunSetting>& settings) {
  std::string text;
  for (const RunSetting& s : settings) {
    if (!s.said) continue;
    // The separator depends on the text so far, not on the position in the list, so a skipped
    // setting leaves no stray "; " behind.
    text += (text.empty() ? "" : "; ") + s.name + ": " + s.value;
  }
  return text;
}

// Pairs the settings by name, not by position, because the lists can differ in length: one run may
// lack replications or a record. The result follows the order of `a`, and a name found in only one
// list is passed over.
std::vector<std::string> differing_settings(const std::vector<RunSetting>& a,
                                            const std::vector<RunSetting>& b) {
  const auto compared = [](const RunSetting& s) -> const std::string& {
    return s.compared.empty() ? s.value : s.compared;
  };
  std::vector<std::string> names;
  for (const RunSetting& x : a) {
    for (const RunSetting& y : b) {
      if (x.name == y.name && x.known && y.known && compared(x) != compared(y)) {
        names.push_back(x.name);
      }
    }
  }
  return names;
}

bool replicate_weights_run(const RunDescription& run) {
  // A search that may match only at position 0 is a prefix test: "bootstrap by cluster within
  // strata" counts as bootstrap, while "replicate weights (Fay BRR, ...)" does not. An empty
  // method would count as replicate weights.
  return run.variance_method.rfind("bootstrap", 0) != 0;
}

std::string standard_errors_words(const RunDescription& run) {
  if (run.variance_method == "bootstrap") return "Bootstrap standard errors";
  // The plain bootstrap has been handled above, so what passes this test is a bootstrap with a
  // design in its name, which reads naturally after "of the".
  if (replicate_weights_run(run)) return "Standard errors from " + run.variance_method;
  return "Standard errors of the " + run.variance_method;
}

std::string replications_words(const RunDescription& run) {
  if (run.variance_method == "bootstrap") return "bootstrap replications";
  if (replicate_weights_run(run)) return "replicate estimates (" + run.variance_method + ")";
  return "replications of the " + run.variance_method;
}

std::string interval_line(const RunDescription& run) {
  return "95% " + std::string(interval_name(run.interval)) + " intervals";
}

std::string unreliable_note(const RunDescription& run) {
  // Returns before the order of the chain is looked at, since with this split no component is
  // marked and the reverse chain's sentence about the mark would not apply.
  if (run.split == 2) {
    return "Participation/hours split 2 (-split 2): r2, r3 and r4 carry the correction of the "
           "bias that the hours logits' estimation noise puts into them; the coverage suite "
           "(docs/inference.md) found an interval kind for every component (by default the "
           "normal one for this split), so none is marked.";
  }
  std::string note =
      "Unreliable (marked !): in the coverage suite (docs/inference.md) no interval kind covered "
      "the hours component r2 - r3 and its share at close to 95% (the bootstrap measures only "
      "part of its bias); read them as descriptive.";
  if (run.order == ChainOrder::kReverse) {
    note +=
        " In the reverse order of the chain the hours component is L3 - L4, split from "
        "participation L4 - L5 in the same way (L4 counts a person only where both years' hours "
        "models put the person in work), and is marked alike.";
  }
  return note;
}

namespace {

// Leaves participation, bias and split empty, since those sentences describe bootstrap draws; the
// functions that list the parts skip them.
IntervalNoteParts replicate_interval_note_parts(const RunDescription& run) {
  IntervalNoteParts parts;
  parts.kind =
      "Intervals: 95% normal intervals, the estimate -/+ 1.96 standard errors; percentile, "
      "basic and bias-corrected intervals and the bootstrap bias do not apply to replicate "
      "weights, whose replications are not draws from the estimate's sampling distribution.";
  parts.errors = "Standard errors come from the survey's replicate weights with the " +
                 run.replicate_variance +
                 " variance formula; each replication weighs the survey year and the base year "
                 "with the same replicate weight column.";
  return parts;
}

// The notes of every run, whatever gives its standard errors: the hours component's mark (its
// estimate carries the split's bias) and the base year's own row.
IntervalNoteParts with_common_parts(IntervalNoteParts parts, const RunDescription& run) {
  parts.unreliable = unreliable_note(run);
  // A gap run has no base year, hence no such row.
  if (!is_gap(run)) {
    parts.base_row =
        "The base year's own row compares the base year with itself: its changes are zero by "
        "definition and carry no interval.";
  }
  return parts;
}

}  // namespace

IntervalNoteParts interval_note_parts(const RunDescription& run) {
  // The branch rests on replicate_variance, while replicate_weights_run reads variance_method, so
  // both fields must describe the same method or the notes and the headings will disagree.
  // run.interval is not consulted for replicate weights.
  if (!run.replicate_variance.empty()) {
    return with_common_parts(replicate_interval_note_parts(run), run);
  }
  IntervalNoteParts parts;
  // Example with estimate 2.0, quantiles 1.8 and 2.9, mean 2.3 and standard error 0.1: the basic
  // interval is 4.0 - 2.9 = 1.1 to 4.0 - 1.8 = 2.2, the normal one 1.804 to 2.196, and the
  // bias-corrected one is centred at 4.0 - 2.3 = 1.7, so 1.504 to 1.896.
  switch (run.interval) {
    case IntervalKind::kPercentile:
      parts.kind =
          "Intervals: 95% bootstrap percentile intervals, the 2.5% and 97.5% quantiles of the "
          "replications.";
      break;
    case IntervalKind::kBasic:
      parts.kind =
          "Intervals: 95% basic bootstrap intervals, [2 x estimate - Q(97.5%), 2 x estimate - "
          "Q(2.5%)] with Q the quantiles of the replications.";
      break;
    case IntervalKind::kNormal:
      parts.kind =
          "Intervals: 95% normal intervals, the estimate -/+ 1.96 bootstrap standard errors.";
      break;
    case IntervalKind::kBiasCorrected:
      parts.kind =
          "Intervals: 95% bias-corrected normal intervals, 2 x estimate - mean of the "
          "replications -/+ 1.96 bootstrap standard errors: the normal interval moved against "
          "the bootstrap bias.";
      break;
  }
  parts.errors =
      "Standard errors are the standard deviation of the bootstrap replications; each replication "
      "reweights the survey year and the base year independently.";
  // The quarter is written out in words and not taken from a constant, so it has to be kept in
  // step with the rule that sets the mark.
  parts.bias =
      "Bootstrap bias: the mean of the replications minus the estimate, with its ratio to the "
      "standard error; a quantity whose bias exceeds a quarter of its standard error is marked "
      "(*): its replications sit off the estimate, so a percentile interval would lie off "
      "centre, and the estimate itself is likely biased the same way (estimation noise pushes "
      "both alike).";
  // The level that counts a person only where the two years' hours models agree: r2 in the
  // forward chain (r2 <= r1), L4 in the reverse one (L4 <= L5). Noise in either model drops people
  // from it, which pushes the participation component away from zero (up in the forward chain,
  // down in the reverse one) and the hours component the other way.
  const bool reverse = run.order == ChainOrder::kReverse;
  const auto formula = [&run](int quantity) {
    return std::string(component_formula(quantity, run.order));
  };
  // These three words turn with the order of the chain and must stay consistent: the forward
  // component is pushed up, away from zero, and the reverse one down, so the corrections point the
  // opposite way.
  const std::string agreeing = reverse ? "L4" : "r2";
  const std::string away = reverse ? "below" : "above";
  const std::string back = reverse ? "above" : "below";
  parts.participation =
      "The participation component " + formula(kParticipation) + " is " +
      (reverse ? "non-positive" : "non-negative") + " by construction (" + agreeing +
      " counts a person only when both years' hours models put the person in work), so its "
      "bootstrap distribution is shifted " +
      away +
      " the estimate and its percentile interval can exclude the estimate; the basic interval "
      "reflects that shift about the estimate (and can reach " +
      back +
      " zero), the normal interval is centred on the estimate, the bias-corrected interval is "
      "moved " +
      back + " it by the shift.";
  // Example in the forward chain: with r1 = 10, r2 = 9 and r3 = 7, participation is 1 and hours 2.
  // If noise lowers r2 to 8.5, they become 1.5 and 1.5, while their sum stays 3, which is why the
  // note recommends the sum.
  parts.split = "The split between participation (" + formula(kParticipation) + ") and hours (" +
                formula(kHours) + ") is the fragile part of the decomposition: " + agreeing +
                " counts a person only where two separately estimated participation models "
                "agree, so noise in either model " +
                (reverse ? "lowers the participation component and raises"
                         : "raises the participation component and lowers") +
                " the hours component by the same amount. Their sum, the change in the hours "
                "distribution as a whole (" +
                formula(kHoursDistribution) +
                "), does not depend on that agreement and carries a fraction of either part's "
                "bias; report it beside, or instead of, the two parts.";
  return with_common_parts(std::move(parts), run);
}

std::vector<std::string> interval_notes(const RunDescription& run) {
  const IntervalNoteParts parts = interval_note_parts(run);
  std::vector<std::string> notes;
  // The order of this list is the order in which the notes are printed.
  for (const std::string* note : {&parts.kind, &parts.errors, &parts.participation, &parts.bias,
                                  &parts.split, &parts.unreliable, &parts.base_row}) {
    if (!note->empty()) notes.push_back(*note);
  }
  return notes;
}

namespace {

// The sentences of report_notes that do not depend on the years.
std::vector<std::string> run_notes(const RunDescription& run) {
  // The full stop is added here, not in weighting_line, so a table's note must carry it too for
  // own_note to find the match.
  std::vector<std::string> notes{"Weighting: " + weighting_line(run) + "."};
  if (!pit_line(run).empty()) notes.push_back(pit_line(run) + ".");
  if (!centring_line(run).empty()) notes.push_back(centring_line(run) + ".");
  const IntervalNoteParts parts = interval_note_parts(run);
  // base_row is left out, unlike in interval_notes, so own_note does not find it among these
  // sentences and a table keeps it in full.
  for (const std::string* note : {&parts.kind, &parts.errors, &parts.participation, &parts.bias,
                                  &parts.split, &parts.unreliable}) {
    if (!note->empty()) notes.push_back(*note);
  }
  return notes;
}

}  // namespace

std::vector<std::string> report_notes(const RunDescription& run,
                                      const std::vector<YearReport>& report) {
  std::vector<std::string> notes = run_notes(run);
  for (const YearReport& y : report) {
    if (!y.flagged) continue;
    std::string text = std::to_string(y.year) + " is flagged in the run record";
    // The first flag follows a colon and later ones a semicolon, as in "1992 is flagged in the run
    // record: a; b."; a flagged year without reasons ends right after "record".
    for (std::size_t k = 0; k < y.flags.size(); ++k) text += (k == 0 ? ": " : "; ") + y.flags[k];
    notes.push_back(text + ".");
  }
  return notes;
}

std::string own_note(const std::string& note, const RunDescription& run) {
  // The centring changes what r2 to r4 are, so every table that shows them keeps a short line.
  if (!centring_line(run).empty() && note == centring_line(run) + ".") {
    return centring_short_line(run) + ".";
  }
  if (note == interval_note_parts(run).unreliable) {
    // Split 2 marks nothing: its note names the split instead.
    if (run.split == 2) {
      return "Participation/hours split 2 (-split 2): r2 to r4 carry the correction of the hours "
             "logits' noise bias; nothing is marked.";
    }
    return "! unreliable: no interval covers the hours component near 95%.";
  }
  // Only sentences that depend on the run alone are searched, as no report is passed in. The match
  // is exact: a note that differs by one character is returned unchanged.
  const std::vector<std::string> said = run_notes(run);
  return std::find(said.begin(), said.end(), note) != said.end() ? std::string() : note;
}

bool said_in_report_notes(const std::string& note, const RunDescription& run) {
  // An empty note comes back empty and so counts as not said, which keeps a table from pointing to
  // the report's notes for nothing.
  return own_note(note, run) != note;
}

std::string group_label(const std::string& name, const RunDescription& run) {
  const auto with_variable = [&run](const std::string& words, const char* role) {
    // Uses find because the run is const and a role may be missing. A missing role or an empty
    // variable leaves the plain words; "group" mapped to METRO gives "column-3 group (METRO)".
    const auto found = run.import_variables.find(role);
    return found == run.import_variables.end() || found->second.empty()
               ? words
               : words + " (" + found->second + ")";
  };
  if (name == "education_x_experience") return "experience \u00d7 education";
  if (name == "non_white") return "non-white";
  if (name == "column3_group") return with_variable("column-3 group", "group");
  if (name == "region") return with_variable("region", "region");
  if (name == "selection") return "selection term";
  return name;
}
