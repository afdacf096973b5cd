/*
 * Decides which figures a report may show and words the reasons for those it leaves out. One group
 * of functions edits the year reports in place, blanking figures and storing notes; the row and
 * summary functions then only read those fields, so the edits have to come first. Shares are
 * judged separately, from the total change and its standard error. Throughout, an empty string
 * means there is nothing to say.
 */
#include "report/statistics/ReportCautions.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Relies on the total change and the four components standing side by side in Quantity; reordering
// that enum changes the answer.
bool is_change(int q) { return q >= kTotalChange && q <= kComposition; }

std::string replications_text(int n) {
  return std::to_string(n) + (n == 1 ? " replication" : " replications");
}

}  // namespace

std::string withhold_missing_points(std::vector<YearReport>& report, const std::string& results,
                                    IntervalKind interval) {
  std::string years;
  int count = 0;
  for (YearReport& year : report) {
    // Only years that have replications but no point are touched; there the estimate could only
    // have come from the replications themselves.
    if (year.has_point || !year.has_bootstrap) continue;
    for (int q = 0; q < kQuantityCount; ++q) {
      // The base year's changes are zero by definition, not estimated.
      if (year.is_base_year && is_change(q)) continue;
      Summary& s = year.quantities[q];
      s.estimate = kNaN;
      // The bootstrap bias is the replications' distance from the estimate.
      s.bias = s.bias_ratio = kNaN;
      // A percentile interval reads the replications alone; the others are centred on the
      // estimate, which is not there.
      if (interval != IntervalKind::kPercentile) s.ci_low = s.ci_high = kNaN;
    }
    // Read later by row_note, which gives the reason next to the emptied cells.
    year.point_withheld = true;
    years += (years.empty() ? "" : ", ") + std::to_string(year.year);
    ++count;
  }
  // Two years, 1990 and 1995, without a table read "no point estimates for 1990, 1995 (no results
  // table was given): their estimates are left empty" and so on; a single year takes the singular
  // forms.
  if (count == 0) return "";
  const std::string where = results.empty() ? "no results table was given"
                                            : "the results table " + results + " has no row for " +
                                                  (count == 1 ? "it" : "them");
  return std::string(count == 1 ? "no point estimate for " : "no point estimates for ") + years +
         " (" + where + "): " + (count == 1 ? "its" : "their") +
         " estimates are left empty, never replaced by the mean of the replications";
}

WithheldNotes withhold_below_minimums(Summary& s, bool replicate_weights) {
  const int needed = interval_minimum(replicate_weights);
  WithheldNotes why;
  // A negative count is passed through untouched, just like a sufficient one.
  if (s.replications < 0 || s.replications >= needed) return why;
  s.ci_low = s.ci_high = kNaN;
  // The bias is the bias-corrected interval's shift and as noisy as the interval's ends: it is
  // left out with them.
  s.bias = s.bias_ratio = kNaN;
  // The second, lower threshold: 12 bootstrap replications lose the interval and the bias but keep
  // the standard error, while a single one loses that too. With replicate weights both thresholds
  // are the same, so everything goes together.
  if (s.replications < kMinimumReplicationsForSe) {
    s.se = kNaN;
    why.se = "no standard error from " + replications_text(s.replications) + " (" +
             std::to_string(kMinimumReplicationsForSe) + " needed)";
  }
  why.interval = "no interval from " + replications_text(s.replications) + " (" +
                 std::to_string(needed) + " needed)";
  return why;
}

void apply_replication_minimums(std::vector<YearReport>& report, bool replicate_weights) {
  for (YearReport& year : report) {
    if (!year.has_bootstrap) continue;
    for (int q = 0; q < kQuantityCount; ++q) {
      WithheldNotes why = withhold_below_minimums(year.quantities[q], replicate_weights);
      const std::size_t k = static_cast<std::size_t>(q);
      // Written only when there is a reason, so a note already stored is not overwritten by an
      // empty one.
      if (!why.se.empty()) year.se_notes[k] = std::move(why.se);
      if (!why.interval.empty()) year.interval_notes[k] = std::move(why.interval);
    }
  }
}

std::string centring_row_note(const RunDescription& run) {
  return run.base_centring ? "counterfactuals centred at the base year (-basecentring 1)" : "";
}

std::string summary_row_note(const RunDescription& run, const WithheldNotes& withheld) {
  std::string note;
  const std::string centring = centring_row_note(run);
  // The order of this list is the order of the text, with "; " between the parts that are not
  // empty. The loop takes addresses, so the centring note needs a named variable that outlives it.
  for (const std::string* part : {&run.unfinished, &centring, &withheld.se, &withheld.interval}) {
    if (!part->empty()) note += (note.empty() ? "" : "; ") + *part;
  }
  return note;
}

void note_replications_asked(std::vector<YearReport>& report, int asked) {
  // Without a positive number asked the field keeps its value, and shortfall_note stays silent as
  // long as that is not positive.
  if (asked <= 0) return;
  for (YearReport& year : report) {
    if (year.has_bootstrap) year.replications_asked = asked;
  }
}

std::string shortfall_note(const YearReport& year) {
  // 180 read of 200 asked gives "180 of 200 replications done"; as many as asked, or more, gives
  // no note.
  if (year.replications_asked <= 0 || year.replications_read >= year.replications_asked) return "";
  return std::to_string(year.replications_read) + " of " + std::to_string(year.replications_asked) +
         " replications done";
}

std::string row_note(const YearReport& year, int quantity, const RunDescription& run) {
  const std::size_t k = static_cast<std::size_t>(quantity);
  std::string note;
  const auto add = [&](const std::string& part) {
    if (!part.empty()) note += (note.empty() ? "" : "; ") + part;
  };
  add(run.unfinished);
  // r1, r5 and their difference are fitted on each side alone; the rest rests on r2 to r4.
  if (quantity != kR1 && quantity != kR5 && quantity != kTotalChange) add(centring_row_note(run));
  const bool change = is_change(quantity);
  // The base year's changes keep their zero in withhold_missing_points, so the note would be wrong
  // on them; its fitted levels were emptied and do carry it.
  if (year.point_withheld && !(year.is_base_year && change)) add("no point estimate");
  add(shortfall_note(year));
  add(year.se_notes[k]);
  add(year.interval_notes[k]);
  return note;
}

bool any_row_note(const std::vector<YearReport>& report, const RunDescription& run) {
  for (const YearReport& year : report) {
    for (int q = 0; q < kQuantityCount; ++q) {
      // Uses row_note itself, so this answer cannot drift from what the rows print; it stops at
      // the first note found.
      if (!row_note(year, q, run).empty()) return true;
    }
  }
  return false;
}

int interval_minimum(bool replicate_weights) {
  // A replicate-weight interval is a multiple of the standard error around the estimate, so it
  // needs no more replicates than the error does. Bootstrap intervals need more draws.
  return replicate_weights ? kMinimumReplicationsForSe : kMinimumReplicationsForInterval;
}

std::string withheld_intervals_line(const std::vector<YearReport>& report,
                                    const RunDescription& run) {
  std::vector<int> years;
  for (const YearReport& year : report) {
    bool withheld = false;
    // One withheld quantity is enough to list the year, and it is listed once however many there
    // are.
    for (const std::string& note : year.interval_notes) withheld = withheld || !note.empty();
    if (withheld) years.push_back(year.year);
  }
  return withheld_intervals_line(years, run);
}

std::string withheld_intervals_line(const std::vector<int>& years, const RunDescription& run) {
  if (years.empty()) return "";
  std::string list;
  for (const int year : years) list += (list.empty() ? "" : ", ") + std::to_string(year);
  return "No interval where fewer than " +
         std::to_string(interval_minimum(!run.replicate_variance.empty())) +
         " replications: " + list;
}

std::string minimums_note(const RunDescription& run) {
  if (!run.replicate_variance.empty()) {
    return "A standard error and an interval of replicate weights need at least " +
           std::to_string(kMinimumReplicationsForSe) +
           " replicates; below that they are left out and the cell says why.";
  }
  return "A standard error needs at least " + std::to_string(kMinimumReplicationsForSe) +
         " replications and an interval at least " +
         std::to_string(kMinimumReplicationsForInterval) +
         "; below that they are left out and the cell says why (the bootstrap bias goes with the "
         "interval).";
}

std::string warning_word(const std::string& who) {
  return who.empty() ? "Warning:" : "Warning (" + who + "):";
}

std::vector<std::string> warning_notes(const RunDescription& run, const std::string& who) {
  std::vector<std::string> notes;
  for (const std::string& warning : run.warnings) {
    // The full stop is added here, so the stored warnings should not end in one.
    notes.push_back(warning_word(who) + " " + warning + ".");
  }
  return notes;
}

bool share_shown(const YearReport& year) {
  const Summary& total = year.quantities[kTotalChange];
  // The error must be strictly positive: at zero the threshold would also be zero and any finite
  // total would pass. The size is compared without its sign, so a large fall qualifies as a large
  // rise does.
  return std::isfinite(total.estimate) && std::isfinite(total.se) && total.se > 0.0 &&
         std::fabs(total.estimate) >= kShareMinimumT * total.se;
}

bool any_share_shown(const std::vector<YearReport>& report) {
  return std::any_of(report.begin(), report.end(),
                     [](const YearReport& y) { return share_shown(y); });
}

std::string share_left_out(const YearReport& year) {
  if (share_shown(year)) return "";
  // Comes before the test of the standard error, so the base year gets its own reason and not the
  // one about a missing error.
  if (year.is_base_year) return "base year: no change to share";
  const Summary& total = year.quantities[kTotalChange];
  if (!std::isfinite(total.estimate) || !std::isfinite(total.se) || total.se <= 0.0) {
    return "total change has no standard error";
  }
  // t, not |t|: a bar would split a Markdown cell.
  char t[32];
  // The checks above have ruled out a zero or non-finite error, so the division is defined. A
  // change of 0.05 with an error of 0.02 prints t = 2.50, and a fall keeps its minus sign.
  std::snprintf(t, sizeof t, "%.2f", total.estimate / total.se);
  return std::string("total change within three standard errors of zero (t = ") + t + ")";
}

bool outside_own_interval(const Summary& s) {
  // A missing estimate or end answers false, and an estimate exactly on an end counts as inside.
  return std::isfinite(s.estimate) && std::isfinite(s.ci_low) && std::isfinite(s.ci_high) &&
         (s.estimate < s.ci_low || s.estimate > s.ci_high);
}

std::string outside_interval_note(const std::vector<YearReport>& report,
                                  const std::vector<int>& quantities, double scale) {
  // Items follow the order of the years and, within a year, that of the quantities passed in; "; "
  // separates them.
  std::string list;
  for (const YearReport& year : report) {
    for (int q : quantities) {
      const Summary& s = year.quantities[q];
      if (!outside_own_interval(s)) continue;
      char text[160];
      std::snprintf(text, sizeof text, "%d %s %.3g", year.year,
                    std::string(quantity_label(q)).c_str(), s.estimate * scale);
      std::string item = text;
      // Lower case after the year: "1992 participation".
      const std::size_t at = item.find(' ') + 1;
      item[at] = static_cast<char>(std::tolower(static_cast<unsigned char>(item[at])));
      if (std::isfinite(s.bias)) {
        // The bias is subtracted before scaling, so both figures are in the same unit: an estimate
        // of 0.05 with a bias of 0.01 and a scale of 100 prints 5 and then 4.
        std::snprintf(text, sizeof text, " (bias-corrected %.3g)", (s.estimate - s.bias) * scale);
        item += text;
      }
      list += (list.empty() ? "" : "; ") + item;
    }
  }
  if (list.empty()) return "";
  return "estimate outside its own interval (its replications sit off it): " + list + ".";
}
