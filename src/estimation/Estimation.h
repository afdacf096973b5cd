#pragma once
// Estimation: the estimator's steps for one side (the analysed year or the base year), over the
// side's all-rows sample and its selected sample (those who work: weeks > 0 and weekly hours > 0).
//
//  first_step  distribution regression of hours: K weighted threshold logits
//              P(hours < m | z) = Lambda(z b_m), m = 1..K, and for every row a randomised
//              position (PIT value) within its modelled hours category.
//  make_x1     design rows of the wage regression: the X row and the X row times the row's
//  make_x1_a   first-step probability (a control-function term), for both samples.
//  get_c       hours categories implied by the PIT values under a set of threshold logits (this
//              side's own, or the other side's for the counterfactuals).
//  get_beta_2  least squares of the hourly wage on the selected design rows (gathered on process
//              0), weighted by the selected sample's normalised row weights unless
//              wage_weights is false.
//  third_step  weighted mean of modelled earnings: category x predicted hourly wage.
//
// Every process holds the object over its own blocks; first_step, get_beta_2 and third_step are
// collective and must run in the same order on every process.
#include <random>
#include <vector>

#include "data/Data.h"
#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "models/FitDiagnostics.h"

class Estimation {
 public:
  // Views the regressor rows, hours, wages and weights of the two samples; the samples must
  // outlive the object. The years, the row count and the bootstrap flag are
  // accepted for the record and not used.
  Estimation(const Data& all, const Data& selected, int start_year, int end_year, int row_count,
             bool bootstrap, int base_year, ProcessGroup group);

  // Fits the K threshold logits; fills the probabilities, the PIT intervals and (unless
  // integrate_pit) the PIT values, and records how each fit ended in threshold_fits. Returns a
  // copy of the selected probabilities. Collective.
  Vector first_step();
  // PIT values from the PIT intervals: V_i = F_lo + u (F_hi - F_lo), one draw u from `engine`
  // per all-rows block row in block order. first_step draws from a fresh engine seeded 5489.
  void draw_pit_values(std::mt19937& engine);
  // Selected design rows: sets the design-row length, writes n_sel to *count and returns the
  // rows as a new matrix (n_sel x d1). The object keeps no copy: the later steps form each row
  // from the X row and the probability when they need it (selected_design_row).
  Matrix make_x1(int degree, int* count);
  // make_x1 without the returned matrix, for callers that do not read it.
  void set_x1(int degree, int* count);
  // All-rows design rows, as make_x1 (n_all rows); *count is not written.
  Matrix make_x1_a(int degree, int* count);
  void set_x1_a(int degree);
  // Design row i of the selected / all-rows sample, d1 = design_length doubles written to out:
  // the X row x, then p x_j for each j, then p^2, ..., p^degree (each power one more product).
  void selected_design_row(int i, double* out) const;
  void all_design_row(int i, double* out) const;
  // X row / Z row i (kx / kz doubles; the X row is the first kx entries of the Z row), formed
  // from the packed rows.
  Vector selected_x_row(int i) const;
  Vector all_x_row(int i) const;
  Vector all_z_row(int i) const;
  // Hours category of every all-rows block row under the set of K' threshold logits `set`
  // (K' rows of kz coefficients): the first j with PIT <= Lambda(z b_j), or K' when none.
  std::vector<int> get_c(const Matrix& set, int k_prime) const;
  // Second-step wage coefficients from the n selected design rows of this process. Collective.
  // Weighted least squares with the selected weights w_t: each process multiplies its design rows
  // and wages by sqrt(w_t) as it forms them, before they travel, and process 0 fits ordinary
  // least squares on the scaled rows, which minimises sum_t w_t (y_t - x_t b)^2. The messages are
  // the same as unweighted, and with every w_t = 1 so are the bits (sqrt(1) = 1 and x * 1 = x).
  // With wage_weights false the rows go unscaled.
  Vector get_beta_2(int n);
  // sum_i w_i [ca_i >= 1 and cb_i != 0] cb_i (x_i . b) / sum_i w_i over the all-rows sample,
  // with x_i the all-rows design rows of length d. Collective.
  double third_step(const Vector& b, const std::vector<int>& ca, const std::vector<int>& cb, int d,
                    int degree);

  // Views of the samples' regressor rows (n x kz, packed; the X row is the first kx entries) and
  // derived values, valid as long as the samples: the year analysis keeps them until the end of
  // the replication and destroys the Estimation first. The passes over many rows form the rows a
  // stretch at a time (for_each_stretch in PackedRows.h).
  const PackedRows& all_z;
  const PackedRows& selected_z;
  const Vector& all_hours;
  const Vector& selected_hours;
  const Vector& selected_wages;
  Vector selected_probabilities;
  Vector all_probabilities;
  Vector pit_values;  // empty when integrate_pit
  // F_lo of every all-rows block row: 0 in category 0, else Lambda(z . b_(j-1)); F_hi is the
  // row's all-rows probability.
  Vector pit_lower;
  // Whether the first step leaves the PIT values undrawn, for a third step that takes every
  // category as its expectation over the PIT interval (IntegratedCategories.h).
  bool integrate_pit = false;
  Matrix coefficient_set;                // K x kz: row j holds the logit for hours < j + 1
  std::vector<LogitFit> threshold_fits;  // entry j: how the logit for hours < j + 1 ended
  // Receives the models' fall-back events ("reached line 242", "singular"); when null they are
  // written on standard output.
  FitEvents* events = nullptr;
  int K = 0;
  int all_total = 0;  // N of the all-rows sample: the table's row count
  int kz = 0;
  int kx = 0;
  int design_length = 0;  // d1 = 2 kx + degree - 1
  const Vector& all_weights;
  const Vector& selected_weights;  // normalised over the selected sample (they average 1 there)
  // Whether get_beta_2 weights the wage regression by selected_weights. Bootstrap weights must
  // reach every step, or the bootstrap leaves the regression's sampling noise out of the
  // distribution it estimates; false gives the unweighted regression of earlier runs.
  bool wage_weights = true;
  ProcessGroup group;
  int n_all = 0;
  int n_sel = 0;

 private:
  int hours_category(double h) const;
  static void design_row(const double* x, int kx, double p, int d1, double* out);
  Matrix design_rows(int rows, void (Estimation::*row)(int, double*) const) const;
};
