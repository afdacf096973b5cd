#pragma once
// One survey year against the base year: the replications of the estimator.
#include <functional>
#include <iosfwd>
#include <random>
#include <vector>

#include "data/ResultRows.h"
#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "run/analysis/Replication.h"
#include "run/settings/RunSettings.h"

// Called on every process after each replication of do_analysis: the replication, and whether it
// is a bootstrap replication (false for the one without draws). The run's keeper writes it there
// (keeper/RunBookkeeping.h); the analysis itself writes no file.
using ReplicationObserver = std::function<void(const Replication&, bool bootstrap_replication)>;

// One replication of `year`. With draw_weights every row's weight is drawn from `engine` (two
// 32-bit outputs per row of the year table, then per row of the base table), else every draw
// is 1 and no draw is made; with -weights each row's raw weight is its survey weight times it.
// The survey design (settings.design) shares the draws within clusters and rescales them within
// strata, or replaces them by replicate weight `replication` (0-based), drawing nothing
// (run/analysis/DesignWeights.h). Process 0 prints the replication's line on *line_out unless it
// is null; the models' fall-back lines go to `events`. Collective.
Replication run_replication(const Matrix& year_table, const Matrix& base_table,
                            const RunSettings& settings, int year, bool draw_weights,
                            std::mt19937& engine, ProcessGroup group, std::ostream* line_out,
                            FitEvents& events, int replication = 0);

// Runs the replications of `year`. First the one without bootstrap draws (all draws 1, no
// draw from `engine`); with bootstrap then settings.iterations more, each with draws -ln u,
// u uniform on [0, 1) from `engine`. A row's raw weight is its draw, times its survey weight
// with settings.weights_column. Process 0 prints a line per replication on `out`, and every
// process hands each replication to `observer` as it is done. The replication without draws of a
// bootstrap run prints no line, and
// the models' fall-back lines it produces go to `diagnostics` instead of `out`. Collective.
YearAnalysis do_analysis(const Matrix& year_table, const Matrix& base_table,
                         const RunSettings& settings, int year, std::mt19937& engine,
                         ProcessGroup group, std::ostream& out, std::ostream& diagnostics,
                         const ReplicationObserver& observer = {});
