#pragma once
// What the report withholds rather than print something that looks like a result but is not one:
//   - a year without a point estimate (the results table has no row for it, or there is no
//     results table) gets no estimate at all: the bootstrap mean is not the fitted value (for the
//     participation component it lies well above it), so it never stands in. The percentile
//     interval and the standard error describe the replications and are kept; the basic and
//     normal intervals, centred on the estimate, are left out with it;
//   - a standard error needs at least kMinimumReplicationsForSe replications and a bootstrap
//     interval at least kMinimumReplicationsForInterval (docs/report.md says why); below that the
//     cell says why it is empty. The interval of replicate weights is exempt: its variance is the
//     design's formula over the survey's fixed replicates (4 or 16 BRR replicates are a complete
//     design), not a reading of quantiles or of the spread of random draws. The bootstrap bias and
//     its ratio go with the interval (the bias is the bias-corrected interval's shift), and with
//     the estimate when that is withheld.
// Withheld values are marked in the YearReport (point_withheld, se_notes, interval_notes); the
// years without a point estimate also get a warning for every output's header and standard error.
#include <string>
#include <vector>

#include "report/statistics/BootstrapStatistics.h"
#include "report/statistics/RunDescription.h"
#include "report/statistics/YearReport.h"

inline constexpr int kMinimumReplicationsForSe = 2;
inline constexpr int kMinimumReplicationsForInterval = 20;

// Clears the estimates (and the intervals centred on them) of the years with bootstrap files but
// no point estimate; `results` names the results table ("" when none was given). Returns the
// warning, or "" when every year has its point estimate.
std::string withhold_missing_points(std::vector<YearReport>& report, const std::string& results,
                                    IntervalKind interval);

// Why a summary's standard error and interval are left out: "no standard error from 1 replication
// (2 needed)", "no interval from 4 replications (20 needed)"; empty for what is given.
struct WithheldNotes {
  std::string se;
  std::string interval;

  bool empty() const { return se.empty() && interval.empty(); }
  // The reason a table's cell gives: the standard error's when that is left out (the interval
  // then goes with it), else the interval's.
  const std::string& cell() const { return se.empty() ? interval : se; }
};

// Clears the standard error and interval of one summary of too few replications (and the
// bootstrap bias with the interval), as apply_replication_minimums does for each quantity of the
// decomposition: the same minimums for the detailed decomposition and the comparison of the
// orders. Returns why; nothing is cleared without bootstrap draws (replications < 0).
WithheldNotes withhold_below_minimums(Summary& summary, bool replicate_weights);

// Clears the standard errors and intervals of too few replications, with a note on each; with
// `replicate_weights` only the standard errors of fewer than kMinimumReplicationsForSe.
void apply_replication_minimums(std::vector<YearReport>& report, bool replicate_weights);

// "counterfactuals centred at the base year (-basecentring 1)" for a run with -basecentring 1, the
// note of every CSV row whose number rests on r2 to r4 (a script that stacks such a file with
// those of default runs must tell them apart); "" otherwise.
std::string centring_row_note(const RunDescription& run);

// The note of a CSV row beside the decomposition's: the unfinished run, the centring, then what
// `withheld` says, joined with "; " ("" when there is nothing to say).
std::string summary_row_note(const RunDescription& run, const WithheldNotes& withheld);

// Sets YearReport::replications_asked of the years with bootstrap files (0: unknown).
void note_replications_asked(std::vector<YearReport>& report, int asked);

// "108 of 200 replications done" for a year whose replications fall short of those asked for;
// "" otherwise.
std::string shortfall_note(const YearReport& year);

// Everything withheld or provisional about one quantity of a year, for the CSV's note column:
// the unfinished run, the centring (for the quantities that rest on r2 to r4), the missing point
// estimate, the shortfall, the withheld inference; joined with "; ", no commas. "" when there is
// nothing to say.
std::string row_note(const YearReport& year, int quantity, const RunDescription& run);

// Whether any row has a note (the CSV then has its note column).
bool any_row_note(const std::vector<YearReport>& report, const RunDescription& run);

// The run's warnings (RunDescription::warnings: an unfinished run, years without a point
// estimate), as every output gives them before its numbers: "Warning: <w>." notes for a table or a
// chart, and "Warning:" as the lead of a document's header line. A table of two runs names the
// run's `who` ("Warning (Women): <w>.").
std::vector<std::string> warning_notes(const RunDescription& run, const std::string& who = "");

// "Warning:", or for a table of two runs "Warning (Women):".
std::string warning_word(const std::string& who);

// The least number of replications of an interval: kMinimumReplicationsForInterval of bootstrap
// draws, kMinimumReplicationsForSe of replicate weights.
int interval_minimum(bool replicate_weights);

// The rule, for the notes of the tables (of replicate weights when run.replicate_variance names
// their formula).
std::string minimums_note(const RunDescription& run);

// "No interval where fewer than 20 replications: 1990, 1992" for the charts, "" when none.
std::string withheld_intervals_line(const std::vector<YearReport>& report,
                                    const RunDescription& run);
// The same line for the years given (ascending), "" for none.
std::string withheld_intervals_line(const std::vector<int>& years, const RunDescription& run);

// Shares are shown only where the total change is at least this many standard errors from zero.
inline constexpr double kShareMinimumT = 3.0;

// Whether the year's shares are shown, in every table and chart: only where the total change is
// at least kShareMinimumT standard errors from zero. A share is a ratio to the total change, and
// a ratio's sampling distribution is tame only while its denominator stays clearly on one side of
// zero: at |t| = 2 the denominator's own 95% range reaches close to zero, and the ratio's
// replications run off to hundreds of percent either way (without bootstrap files there is no
// standard error, so no share is shown).
bool share_shown(const YearReport& year);

// Whether any year of the report shows its shares; a shares table or chart without one is not
// written, and standard output says so with kNoSharesShown.
bool any_share_shown(const std::vector<YearReport>& report);
inline constexpr const char* kNoSharesShown =
    "no year's total change is at least three standard errors from zero, and a share is shown "
    "only where it is";

// Why the year's shares are left out (for the cells of the tables); empty when they are shown.
std::string share_left_out(const YearReport& year);

// An estimate outside its own interval (both ends finite), marked in every table as the charts
// draw it hollow: its replications sit off it (the bootstrap bias), so an interval centred on
// them need not hold it. The tables' notes give the bias-corrected estimate beside it.
bool outside_own_interval(const Summary& s);

// "estimate outside its own interval (its replications sit off it): 1992 participation 2.4
// (bias-corrected 1.1); ...": the estimates of the quantities (times `scale`, 100 for
// percentages) that lie outside their intervals, each with its bias-corrected estimate, the
// estimate less the bootstrap bias; empty when none does. The note of the mark, without it.
std::string outside_interval_note(const std::vector<YearReport>& report,
                                  const std::vector<int>& quantities, double scale = 1.0);
