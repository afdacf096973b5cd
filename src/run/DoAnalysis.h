#pragma once
// One survey year against the base year: the replications of the estimator.
#include <array>
#include <functional>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "models/FitDiagnostics.h"
#include "run/CommandLine.h"

// [year, r1, r2, r3, r4, r5]:
//  r1  the year's fitted mean earnings (year's people, hours model and wage coefficients);
//  r2  as r1, counting a person only when the base year's hours model also gives them positive
//      hours (participation from the base year);
//  r3  hours categories from the base year's hours distribution;
//  r4  as r3 with the base year's wage coefficients;
//  r5  the base year's fitted mean earnings.
using ResultRow = std::array<double, 6>;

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
};

// The replications of one year.
struct YearAnalysis {
  // Without bootstrap draws (every weight 1): the year's row of the results table.
  Replication point;
  // With bootstrap: one per replication, in order; empty without bootstrap.
  std::vector<Replication> bootstrap;
};

// Called on every process after each replication of do_analysis, once that replication's
// bootstrap file (if any) has been written: the replication, and whether it is a bootstrap
// replication (false for the one without draws).
using ReplicationObserver = std::function<void(const Replication&, bool bootstrap_replication)>;

// One replication of `year`. With draw_weights every row's weight is drawn from `engine` (two
// 32-bit outputs per row of the year table, then per row of the base table), else every draw
// is 1 and no draw is made; with -weights each row's raw weight is its survey weight times it.
// Process 0 prints the replication's line on *line_out unless it is null; the models' fall-back
// lines go to `events`. Collective.
Replication run_replication(const Matrix& year_table, const Matrix& base_table,
                            const RunSettings& settings, int year, bool draw_weights,
                            std::mt19937& engine, ProcessGroup group, std::ostream* line_out,
                            FitEvents& events);

// Runs the replications of `year`. First the one without bootstrap draws (all draws 1, no
// draw from `engine`); with bootstrap then settings.iterations more, each with draws -ln u,
// u uniform on [0, 1) from `engine`. A row's raw weight is its draw, times its survey weight
// with settings.weights_column. Process 0 prints a line per replication on `out` and,
// when bootstrapping, rewrites the year's bootstrap file in the working directory after every
// bootstrap replication. The replication without draws of a bootstrap run prints no line, and
// the models' fall-back lines it produces go to `diagnostics` instead of `out`. Collective.
YearAnalysis do_analysis(const Matrix& year_table, const Matrix& base_table,
                         const RunSettings& settings, int year, std::mt19937& engine,
                         ProcessGroup group, std::ostream& out, std::ostream& diagnostics,
                         const ReplicationObserver& observer = {});
