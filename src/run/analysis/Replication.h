#pragma once
// The plain values of an analysis that travel: from a replication to the run record, the results
// table and the bootstrap files, and from the group that ran a replication to world process 0.
#include <string>
#include <vector>

#include "data/ResultRows.h"
#include "models/FitDiagnostics.h"

// The samples and fits of one side (the year's table or the base year's) in one replication.
struct SideDiagnostics {
  int rows = 0;                // rows of the table
  int selected_rows = 0;       // rows that work (weeks > 0 and weekly hours > 0)
  int K = 0;                   // hours thresholds
  int M = 0;                   // largest region code among the working rows
  std::vector<LogitFit> fits;  // the K threshold logits, for hours < 1, ..., hours < K
  int reached_line_242 = 0;    // logits whose starting matrix could not be inverted
  int singular = 0;            // 1 when the wage regression's cross-products could not be
                               // inverted (known on process 0, which fits it)
  // Year side, replication without draws: why its counterfactuals extrapolate the base year's
  // hours model (estimation/Extrapolation.h); empty when they do not. Not part of flagged(),
  // which counts the bootstrap replications' failed fits.
  std::vector<std::string> extrapolation;

  // Any threshold logit not strongly converged, or a singular wage regression.
  bool flagged() const;
};

// One replication: its result row and how its fits went. Plain values, so that it can be handed
// from process to process.
struct Replication {
  ResultRow row{};
  SideDiagnostics year;
  SideDiagnostics base;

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
