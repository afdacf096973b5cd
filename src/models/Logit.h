#pragma once
// Logit: a weighted logit model of a 0/1 outcome, P(y = 1 | x) = exp(x b) / (1 + exp(x b)), fitted
// by maximum likelihood with the BFGS maximiser across the process group. Each process holds a
// block of the observations; every evaluation forms the block's partial sums and combines them
// with the partial-sum exchange, so every process takes the same steps and ends with the same
// coefficients. The constructor does the whole fit.
#include <span>
#include <vector>

#include "foundation/Exchange.h"
#include "foundation/Matrix.h"
#include "models/FitDiagnostics.h"
#include "models/LogitKernels.h"
#include "optimiser/Maximize.h"

class LogitBatch;

class Logit : public Maximize {
 public:
  // outcomes: one flag per block observation; rows: n_local x K regressor rows; weights: n_local.
  // N: observations of the whole sample (divisor of every sum). Collective. Starts from the
  // log-odds of the weighted share of positive outcomes (capped at 0.95) and the negated inverse
  // of the second derivatives there; when that matrix cannot be inverted it writes
  // "reached line 242" (to `events` when given, else on standard output) and starts from the
  // identity. At most 50 BFGS iterations; print switches on the optimiser's reports on process 0.
  // A RuntimeException of the maximiser is passed on.
  // With `batch`, the fit is member `member` of a batch of fits of the same rows in a process
  // that holds the whole sample (see LogitBatch), and its evaluations are made with theirs.
  Logit(const std::vector<bool>& outcomes, const Matrix& rows, const double* weights, int N, int K,
        ProcessGroup group, bool print, int n_local, FitEvents* events = nullptr,
        LogitBatch* batch = nullptr, int member = 0);
  // The same fit on packed rows (PackedRows.h), formed a stretch at a time where a pass reads
  // them: the same coefficients, bit for bit.
  Logit(const std::vector<bool>& outcomes, const PackedRows& rows, const double* weights, int N,
        int K, ProcessGroup group, bool print, int n_local, FitEvents* events = nullptr,
        LogitBatch* batch = nullptr, int member = 0);

  Vector GetBeta() const { return beta; }
  // How the fit ended: iterations, the maximiser's outcome and the log-likelihood N F(b) at the
  // returned coefficients (the same on every process).
  LogitFit fit() const { return {Iterations(), Status(), FunctionValue() * N}; }

  // F(b) = (1/N) sum_i w_i [y_i log p_i + (1 - y_i) log(1 - p_i)], the blocks' parts added in
  // rank order. Collective.
  double Function(std::span<const double> b) override;
  // dF/db_j = (1/N) sum_i w_i (y_i - p_i) x_ij at the point of the latest Function call (b is not
  // read). Collective.
  Vector dFunction(std::span<const double> b) override;
  // -(1/N) sum_i w_i p_i (1 - p_i) x_i x_i' at b. Collective.
  Matrix d2Function(std::span<const double> b);

  // This block's part of F(b); refreshes the probability cache. The same pass forms the block's
  // part of the gradient at b from the new cache, for the dFunction that follows. Local.
  double FunctionThread(std::span<const double> b);
  // This block's part of the gradient at the point of the latest FunctionThread (b is not read):
  // (1/N) sum_i w_i r_i x_i from the probability cache. Local.
  Vector dFunctionThread(std::span<const double> b);
  // -h^-1; raises RuntimeException "dgetrf failed" or "dgetri failed" (see lapack_inverse).
  static Matrix calculate_min_inverse(const Matrix& h);

 private:
  // Borrowed from the caller, who keeps them alive for the fit: the stored rows, or packed ones.
  RowsView rows;
  const PackedRows* packed;
  std::vector<char> outcome;  // owned copy of the flags
  const double* weights;      // borrowed from the caller
  int N;
  int n_local;
  ProcessGroup group;
  LogitBatch* batch;  // null for a fit of its own
  int member;
  // The block's first n_local rows, K entries each, with their flags and weights.
  LogitObservations observations() const {
    return {rows.slice(0, n_local).leading(n), outcome.data(), weights, N, packed};
  }
  Logit(const std::vector<bool>& outcomes, RowsView rows, const PackedRows* packed,
        const double* weights, int N, int K, ProcessGroup group, bool print, int n_local,
        FitEvents* events, LogitBatch* batch, int member);
  // One evaluation of the block: the point (bit for bit), this block's part of F, the
  // probability cache and this block's part of the gradient formed from it.
  struct Evaluation {
    Vector point;
    double value = 0.0;
    Vector probabilities;
    Vector gradient;
  };
  // The two latest evaluations. After a line search the maximiser evaluates F again at the
  // accepted point, which is always one of the two latest points evaluated; that evaluation
  // then takes the stored block parts instead of recomputing them (the same bits), and still
  // makes its exchange. Every process holds the same points, so all decide alike.
  Evaluation evaluations[2];
  int latest = -1;  // index of the latest evaluation, -1 before the first
  Vector beta;      // starting values, then the fitted coefficients
};
