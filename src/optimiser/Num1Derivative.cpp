// Numerical first derivatives of Function, the default gradient of Maximize.
#include <algorithm>
#include <cmath>

#include "foundation/RuntimeException.h"
#include "optimiser/Maximize.h"

Vector Maximize::dFunction(std::span<const double> x_point) {
  Vector p(x_point.begin(), x_point.end());
  return Num1Derivative(p);
}

// h = max((|x| + eps) eps, h_min): h_min for moderate |x|, eps |x| for |x| >= 500; std::max
// returns its first operand unless that is less, so x not a number gives h not a number.
double Maximize::dFiniteDiff1(double x_value) const {
  return std::max((std::fabs(x_value) + diff_factor) * diff_factor, min_diff_step);
}

// For each parameter in order: the central difference (F(x+h) - F(x-h)) / (h + h). Where F fails
// at x+h: the backward difference (F(x) - F(x-h)) / h from evaluations at x-h, then x; where it
// fails at x-h: the forward difference (F(x+h) - F(x)) / h from a further evaluation at x. A
// failure inside a one-sided branch raises RuntimeException "Unable to evaluate numerical
// derivative" and stops. p_i is restored to its saved value after each parameter, also before
// that error, so p ends as it began.
Vector Maximize::Num1Derivative(std::span<double> p) {
  Vector derivative = zeros(n);
  for (int i = 0; i < n; ++i) {
    const double x_i = p[i];
    const double h = dFiniteDiff1(x_i);
    try {
      double f_plus = 0.0;
      bool plus_ok = true;
      p[i] = x_i + h;
      try {
        f_plus = Function(p);
      } catch (const RuntimeException&) {
        plus_ok = false;
      }
      if (!plus_ok) {
        p[i] = x_i - h;
        const double f_minus = Function(p);
        p[i] = x_i;
        const double f_centre = Function(p);
        derivative[i] = (f_centre - f_minus) / h;
        continue;
      }
      double f_minus = 0.0;
      bool minus_ok = true;
      p[i] = x_i - h;
      try {
        f_minus = Function(p);
      } catch (const RuntimeException&) {
        minus_ok = false;
      }
      p[i] = x_i;
      if (!minus_ok) {
        const double f_centre = Function(p);
        derivative[i] = (f_plus - f_centre) / h;
        continue;
      }
      derivative[i] = (f_plus - f_minus) / (h + h);
    } catch (const RuntimeException&) {
      p[i] = x_i;
      throw RuntimeException("Unable to evaluate numerical derivative");
    }
  }
  return derivative;
}
