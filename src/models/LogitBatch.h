#pragma once
// Threshold logits of the same rows, fitted side by side. Each fit is its own BFGS maximiser and
// takes its own steps; what they share is the pass over the rows. In every round each fit that
// is still running asks for its objective and gradient at its own point, and one pass evaluates
// all of them, a stretch of rows at a time (logit_values_and_gradients), so that the rows come
// from memory once a round instead of once a fit. Every fit gets the numbers it gets alone.
//
// Each fit runs in a thread of its own. The fits start one at a time, in order, each running
// until its first request: that part forms and inverts the starting second-derivative matrix (a
// whole pass of its own, and the only place a fit writes a fall-back line), so the process keeps
// to one core there and the lines come in the fits' order. After that the fits' steps between
// two rounds, a few vector operations each, run at once; the last fit to ask runs the round's
// pass. A fit must not exchange messages with other processes: this is for a process that holds
// the whole sample.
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

  // Runs fit(member) for the members 0, 1, ..., each in a thread of its own, and returns true
  // when all have returned. An exception that leaves a fit is raised again here, that of the
  // first such member. Returns false, having run no fit, when the system would not start that
  // many threads (a limit on a user's processes, say); the caller then fits them one by one.
  bool run(const std::function<void(int member)>& fit);

  // For fit(member): its objective part at b, and its gradient in g, as
  // logit_value_and_gradient(obs, b, cache, g) gives them; returns when every running member has
  // asked and the round's pass is done.
  double evaluate(int member, const LogitObservations& obs, std::span<const double> b, Vector& g);

 private:
  void member_thread(int member, const std::function<void(int member)>& fit);
  // With the lock held, by a member that has asked or ended: the next member starts, or, when
  // every running member has asked, the round's evaluations are made and all of them go on.
  void step_done(int member);

  int members_;
  std::mutex mutex_;
  std::vector<std::condition_variable> start_;  // one per member: its first turn
  std::condition_variable round_done_;
  int next_to_start_ = -1;  // members below it have had their first turn; -1 before the start
  bool abandoned_ = false;  // not every thread could be started: no fit runs
  int not_yet_asked_ = 0;   // running members that have not asked in this round
  long round_ = 0;          // rounds evaluated so far
  std::vector<char> waiting_;
  std::vector<LogitEvaluation> requests_;
  std::vector<std::exception_ptr> errors_;
  std::exception_ptr pass_error_;
  Vector scratch_cache_;  // the probabilities of every evaluation, which no fit reads
};
