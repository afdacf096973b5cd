#pragma once
// What the fits of a replication report besides their coefficients: how each threshold logit's
// maximiser ended, and the two numerical fall-backs of the models, which are printed where they
// happen (a line on standard output in the ordinary replications) and counted, so that a year
// built on a failed fit can be told from one that is not.
#include <iosfwd>

#include "optimiser/Maximize.h"

// How one maximum-likelihood fit ended.
struct LogitFit {
  int iterations = 0;           // the maximiser's iteration counter at the end of the run
  RetVal outcome = NotRun;      // StrongConvergence, WeakConvergence, MaxIterations, ...
  double log_likelihood = 0.0;  // sum_i w_i log-likelihood_i at the returned coefficients
};

// Receives the fall-back events of the models. Each event writes its line on the stream given
// at construction and adds one to its count.
class FitEvents {
 public:
  explicit FitEvents(std::ostream& out) : out_(&out) {}

  // The starting second-derivative matrix of a logit could not be inverted; the maximiser
  // starts from the identity instead. Writes "reached line 242".
  void singular_start();
  // The cross-product matrix of a least-squares fit could not be inverted; its coefficients are
  // not a number. Writes "singular".
  void singular();

  int singular_start_count() const { return singular_starts_; }
  int singular_count() const { return singular_; }

 private:
  std::ostream* out_;
  int singular_starts_ = 0;
  int singular_ = 0;
};
