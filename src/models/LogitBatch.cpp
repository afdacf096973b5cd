/*
 * Runs several fits in threads that take strict turns, so that their evaluations can share one
 * pass over the rows. run() starts the threads and gives the first turn; a fit then works until it
 * calls evaluate() or ends, and step_done() moves the turn on or, after the last member, makes the
 * pass. The turn state is shared under mutex_, and a thread sleeps until has_turn_ is set for it.
 */
#include "models/LogitBatch.h"

#include <system_error>
#include <thread>

LogitBatch::LogitBatch(int members)
    : members_(members),
      turn_(static_cast<std::size_t>(members)),
      has_turn_(static_cast<std::size_t>(members), 0),
      waiting_(static_cast<std::size_t>(members), 0),
      requests_(static_cast<std::size_t>(members)),
      errors_(static_cast<std::size_t>(members)) {}

bool LogitBatch::run(const std::function<void(int member)>& fit) {
  if (members_ == 0) return true;
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(members_));
  try {
    for (int m = 0; m < members_; ++m) {
      threads.emplace_back([this, m, &fit] { member_thread(m, fit); });
    }
  } catch (const std::system_error&) {
    // The threads already started are still waiting for the first turn: they end at once.
    const std::lock_guard<std::mutex> lock(mutex_);
    abandoned_ = true;
    for (std::condition_variable& turn : turn_) turn.notify_all();
  }
  if (!abandoned_) {
    const std::lock_guard<std::mutex> lock(mutex_);
    not_yet_asked_ = members_;
    for (int m = 0; m < members_; ++m) turns_.push_back(m);
    pass_turn();
  }
  // The lock above is released by now; joining while holding it would leave the fits waiting for
  // it for good.
  for (std::thread& t : threads) t.join();
  if (abandoned_) return false;
  for (const std::exception_ptr& e : errors_) {
    if (e) std::rethrow_exception(e);
  }
  return true;
}

void LogitBatch::member_thread(int member, const std::function<void(int member)>& fit) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    turn_[member].wait(lock, [&] { return has_turn_[member] || abandoned_; });
    if (abandoned_) return;
    has_turn_[member] = 0;
  }
  try {
    fit(member);
  } catch (...) {
    // An exception leaving a thread would end the program, so it is kept for run(); step_done()
    // still follows, or the other members would wait forever.
    errors_[member] = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  step_done();
}

double LogitBatch::evaluate(int member, const LogitObservations& obs, std::span<const double> b,
                            Vector& g) {
  std::unique_lock<std::mutex> lock(mutex_);
  requests_[member] = LogitEvaluation{obs, b.data(), &scratch_cache_, &g, 0.0};
  waiting_[member] = 1;
  step_done();
  turn_[member].wait(lock, [&] { return has_turn_[member] != 0; });
  has_turn_[member] = 0;
  if (pass_error_) std::rethrow_exception(pass_error_);
  return requests_[member].value;
}

void LogitBatch::pass_turn() {
  if (next_turn_ == turns_.size()) return;
  const int member = turns_[next_turn_++];
  has_turn_[member] = 1;
  turn_[member].notify_one();
}

void LogitBatch::step_done() {
  // With three members, if 0 and 1 ask and 2 ends, the count goes 3, 2, 1, 0 and the pass serves 0
  // and 1; the next round starts with a count of 2.
  --not_yet_asked_;
  if (not_yet_asked_ > 0) {
    pass_turn();
    return;
  }
  std::vector<LogitEvaluation> round;
  std::vector<int> asked;
  for (int m = 0; m < members_; ++m) {
    if (!waiting_[m]) continue;
    round.push_back(requests_[m]);
    asked.push_back(m);
  }
  if (!round.empty()) {
    try {
      logit_values_and_gradients(round);
    } catch (...) {
      pass_error_ = std::current_exception();
    }
  }
  // round holds copies, so the values go back to requests_; the gradients went straight through
  // their g pointers.
  for (std::size_t q = 0; q < asked.size(); ++q) {
    requests_[asked[q]].value = round[q].value;
    waiting_[asked[q]] = 0;
  }
  not_yet_asked_ = static_cast<int>(asked.size());
  turns_ = std::move(asked);
  next_turn_ = 0;
  pass_turn();
}
