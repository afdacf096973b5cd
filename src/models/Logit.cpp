#include "models/Logit.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <iostream>

#include "foundation/RuntimeException.h"
#include "models/LapackInverse.h"
#include "models/LogitKernels.h"

namespace {

// Runs body and lets only RuntimeException leave it; any other exception ends the program, as the
// maximiser's contract with its objective demands.
template <typename Body>
auto only_runtime_exceptions(Body body) -> decltype(body()) {
  try {
    return body();
  } catch (const RuntimeException&) {
    throw;
  } catch (...) {
    std::terminate();
  }
}

// P(y = 1 | x) = e / (1 + e), e = exp(x b), in exactly this form (no guard against overflow).
double probability(const double* x, const double* b, int K) {
  const double e = std::exp(internal_product(x, b, K));
  return e / (1 + e);
}

}  // namespace

double internal_product(const double* a, const double* c, int n) {
  double sum = 0.0;
  for (int j = 0; j < n; ++j) sum = a[j] * c[j] + sum;
  return sum;
}

double function_logit_1(std::span<const double> b, int N, int n_local, int K,
                        const std::vector<char>& y, const Matrix& x, Vector& cache,
                        const double* w) {
  cache = Vector(static_cast<std::size_t>(n_local));
  double L = 0.0;
  for (int i = 0; i < n_local; ++i) {
    const double p = probability(x.row(i), b.data(), K);
    cache[i] = p;
    L = L + (y[i] ? std::log(p) : std::log(1 - p)) * w[i];
  }
  return L / N;
}

Vector dfunction_logit_1(int N, int n_local, int K, const std::vector<char>& y, const Matrix& x,
                         const Vector& cache, const double* w) {
  Vector g(static_cast<std::size_t>(K), 0.0);
  for (int i = 0; i < n_local; ++i) {
    const double r = y[i] ? 1 - cache[i] : -cache[i];
    const double* xi = x.row(i);
    for (int j = 0; j < K; ++j) g[j] = g[j] + (r * xi[j]) * w[i];
  }
  for (int j = 0; j < K; ++j) g[j] = g[j] / N;
  return g;
}

Matrix d2function_logit(std::span<const double> b, int N, int n_local, int K, const Matrix& x,
                        const double* w) {
  Matrix H(K, K);
  for (int i = 0; i < n_local; ++i) {
    const double* xi = x.row(i);
    const double p = probability(xi, b.data(), K);
    const double v = p * (1 - p);
    for (int j = 0; j < K; ++j) {
      double* hj = H.row(j);
      const double vx = v * xi[j];
      for (int k = j; k < K; ++k) hj[k] = hj[k] - (vx * xi[k]) * w[i];
    }
  }
  // The lower triangle is never updated on its own, so copying the upper triangle once at the
  // end gives the same values as mirroring after every update.
  for (int j = 0; j < K; ++j) {
    for (int k = j + 1; k < K; ++k) H(k, j) = H(j, k);
  }
  for (int j = 0; j < K; ++j) {
    for (int k = 0; k < K; ++k) H(j, k) = H(j, k) / N;
  }
  return H;
}

Logit::Logit(const std::vector<bool>& outcomes, const Matrix& rows, const double* weights, int N,
             int K, ProcessGroup group, bool print, int n_local)
    : rows(rows), weights(weights), N(N), n_local(n_local), group(group) {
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
    std::cout << "reached line 242\n";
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
  e.probabilities.resize(static_cast<std::size_t>(n_local));
  e.gradient.resize(static_cast<std::size_t>(n));
  e.value =
      logit_value_and_gradient(b.data(), N, n_local, n, outcome.data(), rows.data(), rows.cols(),
                               e.probabilities.data(), weights, e.gradient.data());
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
    Vector g = dFunctionThread(b);
    exchange::sum_vector(group, g, exchange::kTagLogitDerivatives);
    return g;
  });
}

Matrix Logit::d2Function(std::span<const double> b) {
  return only_runtime_exceptions([&] {
    Matrix H = logit_second_derivatives(b.data(), N, n_local, n, rows.data(), rows.cols(), weights);
    exchange::sum_rows(group, H, exchange::kTagLogitDerivatives);
    return H;
  });
}

Matrix Logit::calculate_min_inverse(const Matrix& h) {
  Matrix r = lapack_inverse(h);
  const int k = r.rows();
  for (int i = 0; i < k; ++i) {
    for (int j = 0; j < k; ++j) r(i, j) = -r(i, j);
  }
  return r;
}
