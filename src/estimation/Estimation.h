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
//  get_beta_2  least squares of the hourly wage on the selected design rows (gathered on process 0).
//  third_step  weighted mean of modelled earnings: category x predicted hourly wage.
//
// Every process holds the object over its own blocks; first_step, get_beta_2 and third_step are
// collective and must run in the same order on every process.
#include <random>
#include <vector>

#include "data/Data.h"
#include "optimiser/Matrix.h"
#include "run/Exchange.h"

class Estimation {
 public:
  // Copies what the steps need from the two samples; the samples may be destroyed afterwards.
  // The years, the row count and the bootstrap flag are accepted for the record and not used.
  Estimation(const Data& all, const Data& selected, int start_year, int end_year, int row_count,
             bool bootstrap, int base_year, ProcessGroup group);

  // Fits the K threshold logits; fills the probabilities and PIT values. Returns a copy of the
  // selected probabilities. Collective.
  Vector first_step();
  // Selected design rows (stored; a copy is returned); writes n_sel to *count.
  Matrix make_x1(int degree, int* count);
  // All-rows design rows (stored; a copy is returned); *count is not written.
  Matrix make_x1_a(int degree, int* count);
  // Hours category of every all-rows block row under the set of K' threshold logits `set`
  // (K' rows of kz coefficients): the first j with PIT <= Lambda(z b_j), or K' when none.
  std::vector<int> get_c(const Matrix& set, int k_prime) const;
  // Second-step wage coefficients from the n selected design rows of this process. Collective.
  Vector get_beta_2(int n);
  // sum_i w_i [ca_i >= 1 and cb_i != 0] cb_i (x_i . b) / sum_i w_i over the all-rows sample,
  // with x_i the all-rows design rows of length d. Collective.
  double third_step(const Vector& b, const std::vector<int>& ca, const std::vector<int>& cb, int d,
                    int degree);

  // Lambda(s) = e / (1 + e), e = exp(s), in exactly this form.
  static double logistic(double s);

  Matrix all_z;             // n_all x kz
  Matrix selected_z;        // n_sel x kz
  Vector all_hours;
  Vector selected_hours;
  Matrix selected_x;        // n_sel x kx
  Vector selected_wages;
  Matrix all_x;             // n_all x kx
  Matrix selected_design;   // n_sel x d1, from make_x1
  Matrix all_design;        // n_all x d1, from make_x1_a
  Vector selected_probabilities;
  Vector all_probabilities;
  Vector pit_values;
  Matrix coefficient_set;   // K x kz: row j holds the logit for hours < j + 1
  int K = 0;
  int all_total = 0;        // N of the all-rows sample: the table's row count
  int kz = 0;
  int kx = 0;
  int design_length = 0;    // d1 = 2 kx + degree - 1
  Vector all_weights;
  ProcessGroup group;
  int n_all = 0;
  int n_sel = 0;

 private:
  int hours_category(double h) const;
  static Matrix design_rows(const Matrix& x, const Vector& p, int degree);
};
