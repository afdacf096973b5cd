#pragma once
// Threshold logits of the same rows, fitted side by side. Each fit is its own BFGS maximiser and
// takes its own steps; what they share is the pass over the rows. In every round each fit that
// is still running asks for its objective and gradient at its own point, and one pass evaluates
// all of them, a stretch of rows at a time (logit_values_and_gradients), so that the rows come
// from memory once a round instead of once a fit. Every fit gets the numbers it gets alone.
//
// The fits run in threads of their own but one at a time: a fit runs until it asks for an
// evaluation or ends, then hands the turn to the next fit in order, and the last to ask runs the
// pass. So the process keeps to one core, and the fits' lines and counts (FitEvents) are never
// written by two threads at once. A fit must not exchange messages with other processes: this is
// for a process that holds the whole sample.
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "foundation/Matrix.h"
#include "models/LogitKernels.h"

class LogitBatch {
 public:
  explicit LogitBatch(int members);

  // Runs fit(member) for the members 0, 1, ..., each in a thread of its own, one at a time, and
  // returns when all have returned. An exception that leaves a fit is raised again here, that of
  // the first such member.
  void run(const std::function<void(int member)>& fit);

  // For fit(member): its objective part at b, and its gradient in g, as
  // logit_value_and_gradient(obs, b, cache, g) gives them; returns when every running member has
  // asked and the round's pass is done.
  double evaluate(int member, const LogitObservations& obs, std::span<const double> b, Vector& g);

 private:
  void member_thread(int member, const std::function<void(int member)>& fit);
  // With the lock held, by a member that stops running: the turn goes to the next member in
  // order that runs and is not waiting for an evaluation; when every running member waits, the
  // round's evaluations are made and the turn goes to the first of them.
  void hand_on(int from);
  void evaluate_round();

  int members_;
  std::mutex mutex_;
  std::vector<std::condition_variable> wake_;  // one per member, so a hand-on wakes one thread
  int turn_ = -1;
  std::vector<char> running_;
  std::vector<char> waiting_;
  std::vector<LogitEvaluation> requests_;
  std::vector<std::exception_ptr> errors_;
  std::exception_ptr pass_error_;
  Vector scratch_cache_;  // the probabilities of every evaluation, which no fit reads
};
