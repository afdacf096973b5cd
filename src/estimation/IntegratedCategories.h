#pragma once
// The third step without simulation noise: every row's hours category enters as its exact
// expectation over the row's PIT value instead of its value at one drawn point.
//
// A row's PIT value V is uniform on its PIT interval, between F_lo = P(hours < j) and
// F_hi = P(hours < j + 1) under the side's own threshold logits (j its hours category; F_lo can
// exceed F_hi where the logits cross, and V then lies between them all the same). Under a set of
// K' threshold logits, with G_k = Lambda(z . b_k) and H_k = max(G_0, ..., G_k), the drawn
// category "the first k with V <= G_k" is a step function of V: k on (H_(k-1), H_k] (0 at or
// below H_0) and K' above H_(K'-1). The third step's row term depends on V only through such
// categories, so its expectation is a finite sum over the pieces of the interval that the
// breakpoints H_k cut out, each weighted by its share of the interval's length (for a term of
// two categories, the merged breakpoints of both sets). Averaging over V by this sum instead of
// by one draw removes the noise that the draw adds to every estimate, and with it the estimates'
// dependence on which block a row falls in.
//
// A zero-width interval (F_lo = F_hi) uses the categories at that point; an interval that is not
// a number gives every set's category K', as the drawn categories do.
#include <vector>

#include "foundation/Matrix.h"

class Estimation;

// The two ends of a row's PIT interval, in the order the first step forms them (lo = F_lo,
// hi = F_hi, so lo > hi where the logits cross).
struct PitInterval {
  double lo = 0;
  double hi = 0;
};

// Bounds on the linear predictor z . b_k of each logit k of a set, one entry per logit.
struct PredictorBounds {
  Vector lower;
  Vector upper;
};

// The category step function of one row under one set of K' threshold logits. The breakpoints
// H_k are formed on demand in threshold order, so a row costs only the logits up to the top of
// its interval. G_k is Lambda of the dot product summed from 0 in column order, the same bits as
// the first step's probabilities and the drawn categories.
class CategorySteps {
 public:
  // With bounds, every linear predictor is clamped to its logit's [lower, upper] before Lambda
  // (the bounds must outlive the object); without, G_k is Lambda(z . b_k) itself.
  CategorySteps(const Matrix& set, int k_prime, int kz, const PredictorBounds* bounds = nullptr);

  // Starts over with the Z row of another row (kz entries; the pointer must stay valid while
  // the row is in use).
  void reset(const double* z);
  int k_prime() const { return k_prime_; }
  // H_k for 0 <= k < K'.
  double breakpoint(int k);
  // The drawn category at V: the first k with V <= H_k, K' when none (V not a number: K').
  int category_at(double v);
  // The category of every point just above V: the first k with H_k > V, K' when none.
  int category_above(double v);
  // The category of the points just above a breakpoint x reached from category c (H_c <= x):
  // the first k >= c with H_k > x.
  int advance(int c, double x);

 private:
  const Matrix& set_;
  int k_prime_;
  int kz_;
  const PredictorBounds* bounds_;
  const double* z_ = nullptr;
  std::vector<double> running_max_;  // H_0 .. H_(evaluated - 1)
};

// The row term of r1, r3, r4 and r5, where both category arrays come from one set: the
// category itself ([c >= 1] c = c).
double category_term(int ca, int cb);
// The row term of r2: the category cb when both categories are at least 1, else 0.
double gated_term(int ca, int cb);

// The exact mean of term(ca(V), cb(V)) over V uniform on the interval, ca and cb the
// categories of the two step functions (which may be one object). Returns the term's value on
// the first piece plus the length-weighted mean of the other pieces' differences from it, so
// that a term constant on the interval comes back as that constant, bit for bit.
double expected_term(PitInterval interval, CategorySteps& a, CategorySteps& b,
                     double (*term)(int, int));

// Expected row terms of every all-rows block row of a side whose first step has run.
struct ExpectedCategories {
  Vector own;    // E[c(V)] under the side's own set: r1 on the year side, r5 on the base side
  Vector other;  // E[c(V)] under the other side's set: r3 and r4 (empty without one)
  Vector gated;  // E[[c_other(V) >= 1] c_own(V)]: r2 (empty without the other set)
};

// PIT interval of all-rows block row i.
PitInterval pit_interval(const Estimation& side, int i);

// The expectations of the side's rows under its own set and, when `other` is not null, under
// the other side's set of k_other logits. The other set sees the side's own Z rows, or other_z's
// (one row per all-rows block row, e.g. re-centred at the other side's shares) when given, and
// its linear predictors are clamped to other_bounds when given. Local: no message.
ExpectedCategories expected_categories(const Estimation& side, const Matrix* other, int k_other,
                                       const Matrix* other_z = nullptr,
                                       const PredictorBounds* other_bounds = nullptr);

// The third step with expected row terms: sum_i w_i e_i (x_i . b) / sum_i w_i over the side's
// all-rows sample, e_i = expected[i] (the product formed as (e_i v_i) w_i, and rows with e_i = 0
// adding to the denominator only, as the drawn step does with its integer categories; where
// every e_i is the drawn category the two steps agree bit for bit). The same two-value exchange
// as the drawn step. Collective.
double integrated_third_step(Estimation& side, const Vector& b, const Vector& expected, int d);
