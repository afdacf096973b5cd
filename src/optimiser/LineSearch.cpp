// Step-halving line search of Maximize along the direction d from x_old, the point at the start
// of the current iteration. On entry x = x_old + lambda d (the rejected trial point) and
// steplength = lambda. Every move of x subtracts c d from the current x, and each refinement point
// q is formed from the current x, so the trial points are reproducible digit for digit.
#include "foundation/RuntimeException.h"
#include "optimiser/Maximize.h"

namespace {
// q <- x - (c/2) d
Vector half_step_back(const Maximize& m, const Vector& x, const double* d, double c) {
  const Vector back = m.multiply(d, c / 2.0);
  return m.subtract(x.data(), back.data());
}
}  // namespace

// Halves c = lambda until F(x_old + c d) > f_old, then keeps halving while the next half step
// improves further. On success x is the accepted point, f = F(x) and steplength = c. When c falls
// below min_step without an improvement, x returns to x_old (up to rounding), f = f_old,
// steplength = the last c, and RuntimeException "Line search failed" is raised. A Function
// failure counts as no improvement; inside the refinement it accepts the point reached so far.
// g_old is not used.
void Maximize::fLineSearch(const double* d, double f_old, const double* /*g_old*/) {
  double c = steplength;
  while (true) {
    c = c / 2.0;
    subtract_to(x.data(), multiply(d, c).data());
    bool improved = false;
    try {
      const double f1 = Function(x);
      f = f1;
      improved = f1 > f_old;
    } catch (const RuntimeException&) {
    }
    if (improved) {
      Vector q = half_step_back(*this, x, d, c);
      double f2 = 0.0;
      bool refine = true;
      try {
        f2 = Function(q);
      } catch (const RuntimeException&) {
        refine = false;
      }
      if (refine) {
        while (f2 > f) {
          c = c / 2.0;
          subtract_to(x.data(), multiply(d, c).data());
          f = f2;
          q = half_step_back(*this, x, d, c);
          try {
            f2 = Function(q);
          } catch (const RuntimeException&) {
            break;
          }
        }
        steplength = c;
        return;
      }
    }
    if (c < min_step) {
      subtract_to(x.data(), multiply(d, c).data());
      f = f_old;
      steplength = c;
      throw RuntimeException("Line search failed");
    }
  }
}
