/*
 * Fits a weighted logit inside the constructor: it sets a starting intercept, inverts the second
 * derivatives there for a starting matrix, then hands control to MaxBFGS, which calls back into
 * Function and dFunction. These add the block parts of the Thread variants across the group, so
 * all processes must make the same calls in the same order. Function must come before dFunction,
 * because the gradient is formed in the value pass and kept with its point.
 */
#include "models/Logit.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>

#include "foundation/RuntimeException.h"
#include "models/LapackInverse.h"
#include "models/LogitBatch.h"
#include "models/LogitKernels.h"

namespace {

// Runs body and lets only RuntimeException leave it; any other exception ends the program, as the
// maximiser's contract with its objective demands.
template <typename Body>
auto only_runtime_exceptions(Body body) -> decltype(body()) {
  // The RuntimeException handler has to stand first, since catch (...) would take that type too
  // and end the program.
  try {
    return body();
  } catch (const RuntimeException&) {
    throw;
  } catch (...) {
    std::terminate();
  }
}

}  // namespace

Logit::Logit(const std::vector<bool>& outcomes, const Matrix& rows, const double* weights, int N,
             int K, ProcessGroup group, bool print, int n_local, FitEvents* events,
             LogitBatch* batch, int member)
    : Logit(outcomes, RowsView(rows), nullptr, weights, N, K, group, print, n_local, events, batch,
            member) {}

Logit::Logit(const std::vector<bool>& outcomes, const PackedRows& rows, const double* weights,
             int N, int K, ProcessGroup group, bool print, int n_local, FitEvents* events,
             LogitBatch* batch, int member)
    : Logit(outcomes, RowsView(nullptr, rows.rows(), rows.width(), rows.width()), &rows, weights, N,
            K, group, print, n_local, events, batch, member) {}

Logit::Logit(const std::vector<bool>& outcomes, RowsView rows, const PackedRows* packed,
             const double* weights, int N, int K, ProcessGroup group, bool print, int n_local,
             FitEvents* events, LogitBatch* batch, int member)
    : rows(rows),
      packed(packed),
      weights(weights),
      N(N),
      n_local(n_local),
      group(group),
      batch(batch),
      member(member) {
  // observations() cuts the rows to n columns, so n must be set before d2Function runs below.
  n = K;
  outcome.resize(static_cast<std::size_t>(n_local));
  for (int i = 0; i < n_local; ++i) outcome[i] = outcomes[i] ? 1 : 0;
  beta = zeros(K);

  // Starting intercept: the log-odds of the weighted share of positive outcomes, capped at 0.95.
  double c = 0.0;
  for (int i = 0; i < n_local; ++i) {
    if (outcome[i]) c = c + weights[i];
  }
  const double C = exchange::sum(this->group, c, exchange::kTagLogitValue);
  // With N = 1000 and C = 200, q is 0.2 and the intercept is log(0.2) - log(0.8), about -1.386.
  // The cap limits it to log(19), about 2.944, and keeps log(1 - q) finite when q reaches 1.
  double q = C / static_cast<double>(N);
  if (q > 0.95) q = 0.95;
  if (K > 0) beta[0] = std::log(q) - std::log(1 - q);

  // Starting inverse of the negative Hessian, N (sum w p (1 - p) x x')^-1; when it cannot be
  // inverted the maximiser starts from the identity.
  const Matrix H = d2Function(beta);
  Matrix start;
  bool inverted = true;
  try {
    start = calculate_min_inverse(H);
  } catch (const RuntimeException&) {
    if (events != nullptr) {
      events->singular_start();
    } else {
      std::cout << "reached line 242\n";
    }
    inverted = false;
  }
  if (inverted) Set_MinvHess(start);

  Set_s_mxIter(50);
  Set_Print(0);
  if (print && this->group.rank == 0) Set_Print(1);
  beta = MaxBFGS(beta);
}

double Logit::FunctionThread(std::span<const double> b) {
  const std::size_t bytes = b.size() * sizeof(double);
  // Bits are compared, so 0.0 and -0.0 count as different points. After points A and B, a repeat
  // of A finds slot 0 and makes it the latest, so dFunction returns A's gradient; a new point C
  // then overwrites B in slot 1.
  for (int k : {latest, 1 - latest}) {
    if (latest < 0) break;
    const Evaluation& e = evaluations[k];
    if (e.point.size() == b.size() && std::memcmp(e.point.data(), b.data(), bytes) == 0) {
      latest = k;
      return e.value;
    }
  }
  latest = latest < 0 ? 0 : 1 - latest;
  Evaluation& e = evaluations[latest];
  e.point.assign(b.begin(), b.end());
  e.value = batch != nullptr
                ? batch->evaluate(member, observations(), b, e.gradient)
                : logit_value_and_gradient(observations(), b, e.probabilities, e.gradient);
  return e.value;
}

Vector Logit::dFunctionThread(std::span<const double>) {
  if (latest < 0) throw RuntimeException("Logit::dFunction(): called before Function");
  return evaluations[latest].gradient;
}

double Logit::Function(std::span<const double> b) {
  return only_runtime_exceptions(
      [&] { return exchange::sum(group, FunctionThread(b), exchange::kTagLogitValue); });
}

Vector Logit::dFunction(std::span<const double> b) {
  return only_runtime_exceptions([&] {
    // g is a copy, so the exchange leaves the stored gradient holding this block's part alone, and
    // a repeated call does not add the other parts twice.
    Vector g = dFunctionThread(b);
    exchange::sum_vector(group, g, exchange::kTagLogitDerivatives);
    return g;
  });
}

Matrix Logit::d2Function(std::span<const double> b) {
  return only_runtime_exceptions([&] {
    Matrix H = logit_second_derivatives(observations(), b);
    exchange::sum_rows(group, H, exchange::kTagLogitDerivatives);
    return H;
  });
}

Matrix Logit::calculate_min_inverse(const Matrix& h) {
  Matrix r = lapack_inverse(h);
  const int k = r.rows();
  // F is maximised, so h is normally negative definite and the sign change gives a positive
  // definite matrix: -0.25 inverts to -4 and becomes 4.
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) r(i, j) = -r(i, j);
  }
  return r;
}
