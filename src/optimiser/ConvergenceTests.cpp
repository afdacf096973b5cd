// Convergence tests of Maximize and the outcome code of a run. A point is judged by its gradient
// and (strong test) its last step, both relative to the size of the parameters:
//   |g_i scale_i| <= tol  and  |s_i / scale_i| <= 10 tol,
//   scale_i = 1 when x_i = 0, otherwise 1/(n n) + |x_i|.
// A comparison fails an element only when the value is greater than the bound, so an element
// that is not a number passes; the tests stop at the first failing element; n = 0 passes.
#include <cmath>

#include "optimiser/Maximize.h"

Vector Maximize::scale_vector(const double* x_point) const {
  Vector scale(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    scale[i] = x_point[i] == 0.0 ? 1.0 : 1.0 / double(n * n) + std::fabs(x_point[i]);
  }
  return scale;
}

bool Maximize::fIsStrongConvergence(const double* x_point, const double* g, const double* s,
                                    double tol) const {
  const Vector scale = scale_vector(x_point);
  for (int i = 0; i < n; ++i) {
    if (std::fabs(g[i] * scale[i]) > tol) return false;
    if (std::fabs(s[i] / scale[i]) > 10.0 * tol) return false;
  }
  return true;
}

bool Maximize::fIsWeakConvergence(const double* x_point, const double* g, double tol) const {
  const Vector scale = scale_vector(x_point);
  for (int i = 0; i < n; ++i) {
    if (std::fabs(g[i] * scale[i]) > tol) return false;
  }
  return true;
}

// clean: the run did not end at a second failed line search; at_limit does not enter.
RetVal Maximize::iConvergenceCode(bool strong, bool clean, bool /*at_limit*/) const {
  if (clean) return strong ? StrongConvergence : MaxIterations;
  return strong ? WeakConvergence : NoImprovement;
}
