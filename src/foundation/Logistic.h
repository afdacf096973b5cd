#pragma once
// The logistic function of the threshold logits and of the estimation steps.
#include <cmath>

// Lambda(s) = e / (1 + e), e = exp(s), in exactly this form and with the scalar library exp:
// every caller's probabilities, and through them the results, depend on these bits. There is no
// guard against overflow (a very large s gives inf / inf).
inline double logistic(double s) {
  const double e = std::exp(s);
  return e / (1 + e);
}
