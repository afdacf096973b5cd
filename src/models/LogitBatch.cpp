#include "models/LogitBatch.h"

#include <thread>

LogitBatch::LogitBatch(int members)
    : members_(members),
      wake_(static_cast<std::size_t>(members)),
      running_(static_cast<std::size_t>(members), 0),
      waiting_(static_cast<std::size_t>(members), 0),
      requests_(static_cast<std::size_t>(members)),
      errors_(static_cast<std::size_t>(members)) {}

void LogitBatch::run(const std::function<void(int member)>& fit) {
  if (members_ == 0) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::fill(running_.begin(), running_.end(), 1);
    turn_ = 0;
  }
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(members_));
  for (int m = 0; m < members_; ++m)
    threads.emplace_back([this, m, &fit] { member_thread(m, fit); });
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : errors_) {
    if (e) std::rethrow_exception(e);
  }
}

void LogitBatch::member_thread(int member, const std::function<void(int member)>& fit) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    wake_[member].wait(lock, [&] { return turn_ == member; });
  }
  try {
    fit(member);
  } catch (...) {
    errors_[member] = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  running_[member] = 0;
  hand_on(member);
}

double LogitBatch::evaluate(int member, const LogitObservations& obs, std::span<const double> b,
                            Vector& g) {
  std::unique_lock<std::mutex> lock(mutex_);
  requests_[member] = LogitEvaluation{obs, b.data(), &scratch_cache_, &g, 0.0};
  waiting_[member] = 1;
  hand_on(member);
  wake_[member].wait(lock, [&] { return turn_ == member && waiting_[member] == 0; });
  if (pass_error_) std::rethrow_exception(pass_error_);
  return requests_[member].value;
}

void LogitBatch::hand_on(int from) {
  for (int step = 1; step <= members_; ++step) {
    const int next = (from + step) % members_;
    if (running_[next] && !waiting_[next]) {
      turn_ = next;
      wake_[next].notify_one();
      return;
    }
  }
  evaluate_round();
}

void LogitBatch::evaluate_round() {
  std::vector<LogitEvaluation> round;
  std::vector<int> asked;
  for (int m = 0; m < members_; ++m) {
    if (!waiting_[m]) continue;
    round.push_back(requests_[m]);
    asked.push_back(m);
  }
  if (asked.empty()) {
    turn_ = -1;  // every fit has ended
    return;
  }
  try {
    logit_values_and_gradients(round);
  } catch (...) {
    pass_error_ = std::current_exception();
  }
  for (std::size_t q = 0; q < asked.size(); ++q) {
    requests_[asked[q]].value = round[q].value;
    waiting_[asked[q]] = 0;
  }
  turn_ = asked.front();
  wake_[turn_].notify_one();
}
