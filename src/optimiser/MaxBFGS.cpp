// The BFGS iterations of Maximize (Nocedal and Wright, Numerical Optimization, ch. 6), with H an
// approximation of (-Hessian)^-1 and the ascent direction d = H g.
//
// One iteration, as MaxBFGS runs it:
//   trial point   x <- x_old + lambda d with lambda the trial step length; f <- F(x)
//   line search   if the trial point is worse, failed, too long or NaN: step halving along d; a
//                 first failure restarts along g (steepest ascent), a second one ends the run
//   step length   the trial step length of the next iteration follows the accepted one
//   gradient      g <- dF(x); y <- g_old - g
//   curvature     BFGS update of H with s = d and y, or H <- I when s'y <= 0
//   convergence   d <- H g; strong test on g and the step; report; next iteration
// The run ends at the first passed strong test, at the iteration limit or at a second
// consecutive failed line search; its outcome is left in `status`.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "foundation/RuntimeException.h"
#include "optimiser/Maximize.h"

Vector Maximize::MaxBFGS(std::span<const double> x0) {
  BfgsRun run;
  start_run(x0, run);
  while (true) {
    evaluate_trial_point(run);
    if (iteration >= 1 && trial_point_rejected(run)) {
      const SearchOutcome outcome = search_along_direction(run);
      if (outcome == SearchOutcome::Restart) continue;  // no tests, no report, no limit check
      if (outcome == SearchOutcome::RunEnded) break;
    }
    run.search_failed = false;
    if (iteration >= 1) run.lambda_trial = next_trial_step_length(run.lambda, run.lambda_trial);
    evaluate_gradient(run);
    update_inverse_hessian(run);
    next_direction_and_strong_test(run);
    report_iteration(run);
    if (run.strong || iteration >= max_iterations) break;
  }
  finish_run(run);
  return x;
}

void Maximize::Initialize(std::span<const double> x0) {
  x.assign(x0.begin(), x0.end());
  steplength = 1.0;
  status = InProgress;
}

// x <- copy of x0, zero work vectors, lambda' = 1, counter -1, H <- the given matrix (which the
// run consumes) or the identity.
void Maximize::start_run(std::span<const double> x0, BfgsRun& run) {
  if (static_cast<int>(x0.size()) != n) {
    throw RuntimeException("MaxBFGS(): " + std::to_string(x0.size()) +
                           " starting values given for " + std::to_string(n) + " parameters");
  }
  if (has_given_matrix && (given_matrix.rows() != n || given_matrix.cols() != n)) {
    throw RuntimeException("MaxBFGS(): the starting matrix is " +
                           std::to_string(given_matrix.rows()) + " x " +
                           std::to_string(given_matrix.cols()) + " but there are " +
                           std::to_string(n) + " parameters");
  }
  Initialize(x0);
  run.g = zeros(n);
  run.d = zeros(n);
  run.g_old = zeros(n);
  run.Hy = zeros(n);
  run.s = zeros(n);
  run.x_old = zeros(n);
  run.lambda_trial = 1.0;
  run.search_failed = false;
  iteration = -1;
  if (has_given_matrix) {
    H = std::move(given_matrix);
    given_matrix = Matrix();
    has_given_matrix = false;
  } else {
    H = unit(n);
  }
}

// Next iteration: x <- x + lambda d (d = 0 in iteration 0), then f <- F(x). A failure at the
// starting values ends the run; a later one marks the trial point as failed with f = -1e300.
void Maximize::evaluate_trial_point(BfgsRun& run) {
  ++iteration;
  run.clean = true;
  run.strong = false;
  run.lambda = run.lambda_trial;
  steplength = run.lambda;
  run.f_old = f;
  run.x_old = x;
  const Vector step = multiply(run.d.data(), run.lambda);
  add_to(x.data(), step.data());
  run.g_old = run.g;
  run.ok = true;
  try {
    f = Function(x);
  } catch (const RuntimeException&) {
    if (iteration == 0) {
      throw RuntimeException("MaxBFGS(): function evaluation failed at starting values");
    }
    run.ok = false;
    f = -1e300;
  }
}

// The trial point needs a line search when it is worse than x_old, could not be evaluated, lies
// too far away (lambda |d| > 10 (0.1 + |g_old|), max norms) or has a value that is not a number.
bool Maximize::trial_point_rejected(const BfgsRun& run) const {
  return run.f_old > f || !run.ok ||
         run.lambda * norm(run.d.data()) > 10.0 * (0.1 + norm(run.g_old.data())) || std::isnan(f);
}

// Step halving along d, then one more Function evaluation at the accepted point so that the
// derived class's latest evaluation is that of x. After a success d holds the step taken. A
// failure (of the search or of that evaluation) restarts along g the first time and ends the run
// the second consecutive time; lambda then keeps this iteration's trial step length.
Maximize::SearchOutcome Maximize::search_along_direction(BfgsRun& run) {
  try {
    fLineSearch(run.d.data(), run.f_old, run.g_old.data());
    const double accepted = steplength;
    static_cast<void>(Function(x));
    run.lambda = accepted;
  } catch (const RuntimeException&) {
    run.g = run.g_old;
    if (run.search_failed) {
      test_after_second_failed_search(run);
      return SearchOutcome::RunEnded;
    }
    run.search_failed = true;
    run.d = run.g;
    return SearchOutcome::Restart;
  }
  if (!run.ok) run.lambda_trial = std::max(run.lambda, 0.1);
  multiply_to(run.d.data(), run.lambda);
  return SearchOutcome::Accepted;
}

// The run ends: strong test on x - x_old; if it fails, the run is not clean and the weak test
// with the strong tolerance decides between weak convergence and no improvement.
void Maximize::test_after_second_failed_search(BfgsRun& run) {
  const Vector step = subtract(x.data(), run.x_old.data());
  run.strong = fIsStrongConvergence(x.data(), run.g.data(), step.data(), strong_tol);
  if (!run.strong) {
    run.clean = false;
    run.strong = fIsWeakConvergence(x.data(), run.g.data(), strong_tol);
  }
}

double Maximize::next_trial_step_length(double lambda, double trial) {
  if (lambda >= trial) {
    trial = 2.0 * trial;
    if (trial > 1.0) trial = 1.0;
  } else if (trial < 1.0 && lambda < trial / 2.0) {
    trial = trial / 2.0;
    if (trial < 1e-6) trial = 1e-6;
  }
  return trial;
}

// g <- dF(x), then y = g_old - g in g_old's storage.
void Maximize::evaluate_gradient(BfgsRun& run) {
  Vector gradient;
  try {
    gradient = dFunction(x);
  } catch (const RuntimeException&) {
    throw RuntimeException("MaxBFGS(): numerical score failed");
  }
  if (static_cast<int>(gradient.size()) != n) {
    throw RuntimeException("MaxBFGS(): numerical score failed");
  }
  run.g = std::move(gradient);
  subtract_to(run.g_old.data(), run.g.data());
}

// From iteration 1 on, the BFGS update of the inverse with s = d, y = g_old - g:
//   H <- H + c d d' - r (Hy d' + d Hy'),  r = 1 / s'y,  c = (1 + y'Hy / s'y) / s'y,
// formed as D_jk = ((c/2) d_j) d_k - (r Hy_j) d_k, then H + (D + D'). When s'y <= 0 the curvature
// condition fails and H is reset to the identity.
void Maximize::update_inverse_hessian(BfgsRun& run) {
  if (iteration < 1) return;
  const double* y = run.g_old.data();
  const double* d = run.d.data();
  multiply_to(run.Hy.data(), H, y);
  const double sy = internal_product(d, y);
  const double yHy = internal_product(y, run.Hy.data());
  if (sy <= 0.0) {
    H = unit(n);
    return;
  }
  const double r = 1.0 / sy;
  const double c = (yHy * r + 1.0) * r;
  Matrix D(n, n);
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) D(j, k) = ((c / 2.0) * d[j]) * d[k] - (r * run.Hy[j]) * d[k];
  }
  const Matrix Dt = transpose(D);
  add_to(D, Dt);
  add_to(H, D);
}

// d <- H g; s <- x - x_old (the first direction in iteration 0); strong test.
void Maximize::next_direction_and_strong_test(BfgsRun& run) {
  multiply_to(run.d.data(), H, run.g.data());
  if (iteration >= 1) {
    subtract_to(run.s.data(), x.data(), run.x_old.data());
  } else {
    run.s = run.d;
  }
  run.strong = fIsStrongConvergence(x.data(), run.g.data(), run.s.data(), strong_tol);
}

// Every print_level-th iteration that did not converge is reported (status InProgress).
void Maximize::report_iteration(const BfgsRun& run) {
  if (!run.strong && print_level > 0 && iteration % print_level == 0) {
    MaxMonitor("BFGS", iteration, x.data(), run.g.data(), f, f, run.lambda, 0, status);
  }
}

// Outcome from the tests; at the iteration limit the weak test with the weak tolerance can turn
// any outcome into weak convergence. Then the final report.
void Maximize::finish_run(const BfgsRun& run) {
  status = iConvergenceCode(run.strong, run.clean, iteration >= max_iterations);
  if (iteration == max_iterations && fIsWeakConvergence(x.data(), run.g.data(), weak_tol)) {
    status = WeakConvergence;
  }
  if (print_level > 0) {
    MaxMonitor("BFGS", iteration, x.data(), run.g.data(), f, f, run.lambda, 0, status);
  }
}
