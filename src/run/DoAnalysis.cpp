/*
 * Estimates one survey year against the base year and returns one row of six numbers per
 * replication. A replication weights the rows of both tables, fits one Estimation per side, and
 * then crosses the two sides' coefficients to form r1 to r5. The engine's state carries over from
 * one replication to the next, so the order of the draws decides the results. Every process runs
 * the same steps, while process 0 alone prints and writes the bootstrap file.
 */
#include "run/DoAnalysis.h"

#include <cmath>
#include <ostream>
#include <string>

#include "data/Data.h"
#include "data/SaveData.h"
#include "data/SurveyTable.h"
#include "estimation/Estimation.h"

namespace {
constexpr int kDegree = 1;

struct SideInput {
  std::vector<double> weights;
  std::vector<bool> all;
  std::vector<bool> selected;
};

// Draws the rows' weights in table order and builds the masks. With bootstrap every process
// draws for every row (not only its block), so all engines stay identical; -ln u with u uniform
// gives the exponential weights of the Bayesian bootstrap (Rubin 1981).
SideInput prepare_side(const Matrix& table, bool bootstrap, std::mt19937& engine) {
  const int n = table.rows();
  SideInput side{std::vector<double>(n), std::vector<bool>(n), std::vector<bool>(n)};
  std::uniform_real_distribution<double> uniform;
  for (int i = 0; i < n; ++i) {
    side.weights[i] = bootstrap ? -std::log(uniform(engine)) : 1.0;
    side.all[i] = true;
    side.selected[i] = survey::is_selected(table.row(i));
  }
  return side;
}

ResultRow run_replication(const Matrix& year_table, const Matrix& base_table, const RunSettings& s,
                          int year, std::mt19937& engine, ProcessGroup group, std::ostream& out) {
  // The year's draws come before the base year's. Swapping these two calls would hand the rows
  // other random numbers and change the bootstrap results for a given seed.
  const SideInput year_in = prepare_side(year_table, s.bootstrap, engine);
  const SideInput base_in = prepare_side(base_table, s.bootstrap, engine);

  const Data base_selected(base_table, base_table.rows(), s.start_year, base_in.selected, group,
                           base_in.weights);
  const Data base_all(base_table, base_table.rows(), s.start_year, base_in.all, group,
                      base_in.weights);
  const Data year_selected(year_table, year_table.rows(), s.start_year, year_in.selected, group,
                           year_in.weights);
  // The year is flushed before the fits start; r1 to r5 complete the same line at the end.
  if (group.rank == 0) out << year << "\t" << std::flush;
  const Data year_all(year_table, year_table.rows(), s.start_year, year_in.all, group,
                      year_in.weights);

  Estimation base(base_all, base_selected, s.start_year, s.end_year, base_table.rows(), s.bootstrap,
                  s.base_year, group);
  Estimation side(year_all, year_selected, s.start_year, s.end_year, year_table.rows(), s.bootstrap,
                  s.base_year, group);

  base.first_step();
  side.first_step();
  int n_year = 0;
  int n_base = 0;
  // The design rows are formed where they are used; their copies (make_x1) are not needed.
  side.set_x1(kDegree, &n_year);
  base.set_x1(kDegree, &n_base);
  side.set_x1_a(kDegree);
  base.set_x1_a(kDegree);
  // c1 and c2 are both computed on the year's side, from its own and from the base year's
  // coefficients; c3 stays wholly on the base side.
  const std::vector<int> c1 = side.get_c(side.coefficient_set, side.K);
  const std::vector<int> c2 = side.get_c(base.coefficient_set, base.K);
  const std::vector<int> c3 = base.get_c(base.coefficient_set, base.K);
  const Vector b_year = side.get_beta_2(n_year);
  const Vector b_base = base.get_beta_2(n_base);
  const int d_year = side.design_length;
  // Neighbouring results differ in one ingredient: r1 to r2 swaps the first category vector, r2 to
  // r3 the second, r3 to r4 the wage coefficients, and r4 to r5 the people. Each difference
  // therefore isolates one change.
  const double r1 = side.third_step(b_year, c1, c1, d_year, kDegree);
  const double r2 = side.third_step(b_year, c2, c1, d_year, kDegree);
  const double r3 = side.third_step(b_year, c2, c2, d_year, kDegree);
  const double r4 = side.third_step(b_base, c2, c2, d_year, kDegree);
  const double r5 = base.third_step(b_base, c3, c3, base.design_length, kDegree);

  if (group.rank == 0) {
    out << r1 << "\t" << r2 << "\t" << r3 << "\t" << r4 << "\t" << r5 << "\n" << std::flush;
  }
  return {static_cast<double>(s.start_year + (year - s.start_year)), r1, r2, r3, r4, r5};
}
}  // namespace

std::vector<ResultRow> do_analysis(const Matrix& year_table, const Matrix& base_table,
                                   const RunSettings& settings, int year, std::mt19937& engine,
                                   ProcessGroup group, std::ostream& out) {
  std::vector<ResultRow> replications;
  // Without bootstrap exactly one replication runs, whatever the iterations setting.
  const int wanted = settings.bootstrap ? settings.iterations : 1;
  while (static_cast<int>(replications.size()) < wanted) {
    replications.push_back(
        run_replication(year_table, base_table, settings, year, engine, group, out));
    if (settings.bootstrap && group.rank == 0) {
      // The table is rebuilt from all rows so far, so after the third replication the file is
      // saved with 3 rows of 6 columns.
      Matrix table(static_cast<int>(replications.size()), 6);
      for (int r = 0; r < table.rows(); ++r) {
        std::copy(replications[r].begin(), replications[r].end(), table.row(r));
      }
      SaveData().SaveTxt(survey::bootstrap_file_name(settings.gender, year), table, table.rows(),
                         6);
    }
  }
  return replications;
}
