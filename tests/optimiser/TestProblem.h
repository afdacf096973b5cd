#pragma once
// A Maximize whose F and gradient are callables, for the optimiser tests. It records every
// evaluation point in order, checks the calling contract (the gradient is asked for only at the
// point of the latest Function evaluation) and exposes the protected state the tests inspect.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/RuntimeException.h"
#include "optimiser/Maximize.h"

class TestProblem : public Maximize {
 public:
  using Fn = std::function<double(std::span<const double>)>;
  using Grad = std::function<Vector(std::span<const double>)>;

  struct Call {
    char kind;  // 'F' for Function, 'G' for dFunction
    Vector at;
  };

  // grad empty: the default numerical gradient.
  TestProblem(int params, Fn fn, Grad grad = nullptr) : fn_(std::move(fn)), grad_(std::move(grad)) {
    n = params;
  }

  double Function(std::span<const double> x_point) override {
    calls.push_back({'F', Vector(x_point.begin(), x_point.end())});
    return fn_(x_point);
  }

  Vector dFunction(std::span<const double> x_point) override {
    const Vector at(x_point.begin(), x_point.end());
    EXPECT_TRUE(!calls.empty() && calls.back().kind == 'F' && calls.back().at == at)
        << "gradient asked for at a point other than the latest Function evaluation";
    calls.push_back({'G', at});
    return grad_ ? grad_(x_point) : Maximize::dFunction(x_point);
  }

  // Points of the Function (or dFunction) calls, in order.
  std::vector<Vector> points(char kind) const {
    std::vector<Vector> out;
    for (const Call& c : calls)
      if (c.kind == kind) out.push_back(c.at);
    return out;
  }

  using Maximize::fIsStrongConvergence;
  using Maximize::fIsWeakConvergence;
  using Maximize::fLineSearch;
  using Maximize::iConvergenceCode;
  using Maximize::next_trial_step_length;

  // Places the object as MaxBFGS does before a line search: at x with value f_value, with step
  // length lambda.
  void place(Vector at, double f_value, double lambda) {
    x = std::move(at);
    f = f_value;
    steplength = lambda;
  }
  const Vector& point() const { return x; }
  double value() const { return f; }
  double step_length() const { return steplength; }
  const Matrix& inverse_hessian() const { return H; }

  std::vector<Call> calls;

 private:
  Fn fn_;
  Grad grad_;
};

// F(x) = -1/2 sum (x_j - m_j)^2 with its exact gradient m - x.
inline TestProblem quadratic(Vector m) {
  const int params = static_cast<int>(m.size());
  return TestProblem(
      params,
      [m](std::span<const double> x) {
        double sum = 0.0;
        for (std::size_t j = 0; j < m.size(); ++j) sum += (x[j] - m[j]) * (x[j] - m[j]);
        return -0.5 * sum;
      },
      [m](std::span<const double> x) {
        Vector g(m.size());
        for (std::size_t j = 0; j < m.size(); ++j) g[j] = m[j] - x[j];
        return g;
      });
}

// Raised by the test functions where F is not defined.
inline RuntimeException undefined() { return RuntimeException("undefined here"); }
