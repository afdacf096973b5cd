#pragma once
// Threshold logits of the same rows, fitted side by side. Each fit is its own BFGS maximiser and
// takes its own steps; what they share is the pass over the rows. In every round each fit that
// is still running asks for its objective and gradient at its own point, and one pass evaluates
// all of them, a stretch of rows at a time (logit_values_and_gradients), so that the rows come
// from memory once a round instead of once a fit. Every fit gets the numbers it gets alone.
//
// Each fit runs in a thread of its own, and the threads take turns: in every round the fits
// still running take their steps one at a time, in member order, each until its next request,
// and the last to ask runs the round's pass. A process thus keeps to one core at a time. Its
// fits do not all wake together after a pass: on a machine whose cores are all busy (groups of
// one on every core), threads woken at once spread over the other processes' cores, queue there
// behind their passes, and hold their own process's round back while its core idles; measured,
// 25% longer replications at 50,000 rows with 15 groups of one on 15 cores. The first turn of a
// fit forms and inverts its starting second-derivative matrix (a whole pass of its own, and the
// only place a fit writes a fall-back line), so the lines come in the fits' order. A fit must
// not exchange messages with other processes: this is for a process that holds the whole sample.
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
  // With the lock held, by a member that has asked or ended: the next member of the round takes
  // its turn, or, when every running member has asked, the round's evaluations are made and the
  // next round's turns begin.
  void step_done();
  // With the lock held: the turn of the round's next member, if any is left.
  void pass_turn();

  int members_;
  std::mutex mutex_;
  std::vector<std::condition_variable> turn_;  // one per member
  std::vector<char> has_turn_;                 // a member's turn has come and it has not run yet
  std::vector<int> turns_;                     // the members of this round, in member order
  std::size_t next_turn_ = 0;                  // the first of turns_ not yet given its turn
  bool abandoned_ = false;                     // not every thread could be started: no fit runs
  int not_yet_asked_ = 0;                      // running members that have not asked in this round
  std::vector<char> waiting_;
  std::vector<LogitEvaluation> requests_;
  std::vector<std::exception_ptr> errors_;
  std::exception_ptr pass_error_;
  Vector scratch_cache_;  // the probabilities of every evaluation, which no fit reads
};
