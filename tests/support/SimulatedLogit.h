#pragma once
// Simulated weighted logit samples and an independent maximum-likelihood fit by Newton's method,
// for tests of the logit model and of the estimation steps that use it.
#include <cmath>
#include <cstddef>
#include <random>
#include <utility>
#include <vector>

#include "foundation/Matrix.h"

struct LogitSample {
  Matrix x;             // n x K, column 0 is the constant 1
  std::vector<bool> y;  // outcomes
  Vector w;             // weights
  int size() const { return x.rows(); }
};

// n observations of P(y = 1 | x) = 1 / (1 + exp(-x beta)), with regressors uniform on [-2, 2]
// after the constant, and weights uniform on [0.5, 1.5] (or all 1).
inline LogitSample simulate_logit(int n, const Vector& beta, unsigned seed,
                                  bool unit_weights = false) {
  const int K = static_cast<int>(beta.size());
  std::mt19937 engine(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  LogitSample s{Matrix(n, K), std::vector<bool>(static_cast<std::size_t>(n)),
                Vector(static_cast<std::size_t>(n))};
  for (int i = 0; i < n; ++i) {
    double index = 0.0;
    for (int j = 0; j < K; ++j) {
      s.x(i, j) = j == 0 ? 1.0 : 4.0 * u(engine) - 2.0;
      index += s.x(i, j) * beta[j];
    }
    s.y[i] = u(engine) < 1.0 / (1.0 + std::exp(-index));
    s.w[i] = unit_weights ? 1.0 : 0.5 + u(engine);
  }
  return s;
}

// Rows first .. last of a sample.
inline LogitSample logit_block(const LogitSample& s, int first, int last) {
  const int n = last - first + 1;
  const int K = s.x.cols();
  LogitSample b{Matrix(n, K), std::vector<bool>(static_cast<std::size_t>(n)),
                Vector(static_cast<std::size_t>(n))};
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < K; ++j) b.x(i, j) = s.x(first + i, j);
    b.y[i] = s.y[first + i];
    b.w[i] = s.w[first + i];
  }
  return b;
}

// Solves A z = r by Gaussian elimination with partial pivoting (A is K x K, copied).
inline Vector solve_linear(Matrix A, Vector r) {
  const int K = A.rows();
  for (int c = 0; c < K; ++c) {
    int pivot = c;
    for (int i = c + 1; i < K; ++i) {
      if (std::fabs(A(i, c)) > std::fabs(A(pivot, c))) pivot = i;
    }
    for (int j = 0; j < K; ++j) std::swap(A(c, j), A(pivot, j));
    std::swap(r[c], r[pivot]);
    for (int i = c + 1; i < K; ++i) {
      const double f = A(i, c) / A(c, c);
      for (int j = c; j < K; ++j) A(i, j) -= f * A(c, j);
      r[i] -= f * r[c];
    }
  }
  Vector z(static_cast<std::size_t>(K));
  for (int i = K - 1; i >= 0; --i) {
    double t = r[i];
    for (int j = i + 1; j < K; ++j) t -= A(i, j) * z[j];
    z[i] = t / A(i, i);
  }
  return z;
}

// The maximum of F(b) = (1/N) sum_i w_i [y_i log p_i + (1 - y_i) log(1 - p_i)] by Newton steps
// b <- b + A^-1 g, with g = (1/N) sum w (y - p) x and A = (1/N) sum w p (1 - p) x x', until the
// largest step is below 1e-12. `information` receives A at the solution.
struct NewtonFit {
  Vector beta;
  Matrix information;
};
inline NewtonFit newton_logit(const LogitSample& s) {
  const int n = s.size();
  const int K = s.x.cols();
  NewtonFit fit{Vector(static_cast<std::size_t>(K), 0.0), Matrix(K, K)};
  for (int iteration = 0; iteration < 100; ++iteration) {
    Vector g(static_cast<std::size_t>(K), 0.0);
    Matrix A(K, K);
    for (int i = 0; i < n; ++i) {
      double index = 0.0;
      for (int j = 0; j < K; ++j) index += s.x(i, j) * fit.beta[j];
      const double p = 1.0 / (1.0 + std::exp(-index));
      for (int j = 0; j < K; ++j) {
        g[j] += s.w[i] * ((s.y[i] ? 1.0 : 0.0) - p) * s.x(i, j) / n;
        for (int k = 0; k < K; ++k) A(j, k) += s.w[i] * p * (1 - p) * s.x(i, j) * s.x(i, k) / n;
      }
    }
    fit.information = A;
    const Vector step = solve_linear(A, g);
    double largest = 0.0;
    for (int j = 0; j < K; ++j) {
      fit.beta[j] += step[j];
      largest = std::fmax(largest, std::fabs(step[j]));
    }
    if (largest < 1e-12) break;
  }
  return fit;
}

// How far a fit that passed the maximiser's strong convergence test can lie from the maximum.
// The test bounds the gradient, |g_k| * (1/K^2 + |b_k|) <= tol (tol = 1e-4 by default). Near the
// maximum b - b* ~ A^-1 g, so |b_j - b*_j| <= sum_k |(A^-1)_jk| tol / (1/K^2 + |b*_k|); the factor
// 2 covers the scale being taken at b instead of b* and the second-order terms.
inline Vector strong_convergence_bound(const NewtonFit& fit, double tol = 1e-4) {
  const int K = fit.information.rows();
  Vector bound(static_cast<std::size_t>(K), 0.0);
  for (int k = 0; k < K; ++k) {
    Vector unit(static_cast<std::size_t>(K), 0.0);
    unit[k] = 1.0;
    const Vector column = solve_linear(fit.information, unit);  // column k of A^-1
    const double allowed_gradient = tol / (1.0 / (K * K) + std::fabs(fit.beta[k]));
    for (int j = 0; j < K; ++j) bound[j] += 2.0 * std::fabs(column[j]) * allowed_gradient;
  }
  return bound;
}
