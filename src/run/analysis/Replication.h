#pragma once
// The plain values of an analysis that travel: from a replication to the run record, the results
// table and the bootstrap files, and from the group that ran a replication to world process 0.
#include <limits>
#include <string>
#include <vector>

#include "data/ResultRows.h"
#include "models/FitDiagnostics.h"

// What a side's table says before any model: the counts and observed means that a paper reports
// beside the fitted levels. Taken for the point estimate only (every draw 1, so the weights are
// the survey weights, or 1 without them); a bootstrap replication leaves it empty. The sums run
// over the table's rows in table order.
struct SampleSummary {
  bool known = false;
  double weighted_rows = 0;           // sum of the rows' weights
  double weighted_selected_rows = 0;  // the same over the rows that work
  // Rows that work but report no wage (wage switch not positive): their earnings are unknown, so
  // they are left out of the mean earnings.
  int selected_without_wage = 0;
  // Weighted means: earnings (hours times the hourly wage; 0 for a row that does not work) over
  // the rows whose earnings are known, the share of rows that work, and the hours (hundreds a
  // year) of those who work.
  double mean_earnings = std::numeric_limits<double>::quiet_NaN();
  double participation_rate = std::numeric_limits<double>::quiet_NaN();
  double mean_hours = std::numeric_limits<double>::quiet_NaN();
  // Per threshold m = 1, ..., K: the rows with hours below m, the ones of the logit for hours < m.
  std::vector<int> rows_below;
};

// The samples and fits of one side (the year's table or the base year's) in one replication.
struct SideDiagnostics {
  int rows = 0;                // rows of the table
  int selected_rows = 0;       // rows that work (weeks > 0 and weekly hours > 0)
  int K = 0;                   // hours thresholds
  int M = 0;                   // largest region code among the working rows
  std::vector<LogitFit> fits;  // the K threshold logits, for hours < 1, ..., hours < K
  int singular_starts = 0;     // logits whose starting matrix could not be inverted
  int singular = 0;            // 1 when the wage regression's cross-products could not be
                               // inverted (known on process 0, which fits it)
  // The second-step wage coefficients, in the order of the design row (the same on every
  // process).
  std::vector<double> coefficients;
  SampleSummary sample;
  // Year side, replication without draws: why its counterfactuals extrapolate the base year's
  // hours model (estimation/Extrapolation.h); empty when they do not. Not part of flagged(),
  // which counts the bootstrap replications' failed fits.
  std::vector<std::string> extrapolation;
  // The same check's measures whether it flags or not (extrapolation_summary), for
  // -extrapolationcheck 1; kept on the process group that ran the point estimate only (it does not
  // travel with the replication).
  std::string extrapolation_check;

  // Any threshold logit not strongly converged, or a singular wage regression.
  bool flagged() const;
};

// One replication: its result row and how its fits went. Plain values, so that it can be handed
// from process to process.
struct Replication {
  ResultRow row{};
  SideDiagnostics year;
  SideDiagnostics base;
  // With -detail 1: the wage-structure contribution of each covariate group, then the
  // composition contribution of each (estimation/CovariateGroups.h); empty otherwise. With
  // -order 2 the row's five levels are those of the reverse chain (estimation/ReverseChain.h).
  std::vector<double> detail;

  bool flagged() const { return year.flagged() || base.flagged(); }
  // All five estimates are finite numbers (not nan, not infinite).
  bool estimates_finite() const;
};

// The estimates of a row that are not finite, e.g. "r1 = nan, r3 = inf"; empty when all are.
std::string nonfinite_estimates(const ResultRow& row);

// The replications of one year.
struct YearAnalysis {
  // Without bootstrap draws (every weight 1): the year's row of the results table.
  Replication point;
  // With bootstrap: one per replication, in order; empty without bootstrap.
  std::vector<Replication> bootstrap;
};
