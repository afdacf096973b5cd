#include "models/LogitBatch.h"

#include <system_error>
#include <thread>

LogitBatch::LogitBatch(int members)
    : members_(members),
      start_(static_cast<std::size_t>(members)),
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
    for (std::condition_variable& start : start_) start.notify_all();
  }
  if (!abandoned_) {
    const std::lock_guard<std::mutex> lock(mutex_);
    not_yet_asked_ = members_;
    next_to_start_ = 0;
    start_[0].notify_one();
  }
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
    start_[member].wait(lock, [&] { return next_to_start_ == member || abandoned_; });
    if (abandoned_) return;
  }
  try {
    fit(member);
  } catch (...) {
    errors_[member] = std::current_exception();
  }
  const std::lock_guard<std::mutex> lock(mutex_);
  step_done(member);
}

double LogitBatch::evaluate(int member, const LogitObservations& obs, std::span<const double> b,
                            Vector& g) {
  std::unique_lock<std::mutex> lock(mutex_);
  requests_[member] = LogitEvaluation{obs, b.data(), &scratch_cache_, &g, 0.0};
  waiting_[member] = 1;
  const long asked_in = round_;
  step_done(member);
  round_done_.wait(lock, [&] { return round_ != asked_in; });
  if (pass_error_) std::rethrow_exception(pass_error_);
  return requests_[member].value;
}

void LogitBatch::step_done(int member) {
  if (member == next_to_start_) ++next_to_start_;
  --not_yet_asked_;
  if (not_yet_asked_ > 0) {
    // The next member's first turn, or nothing to do until the others have asked.
    if (member + 1 == next_to_start_ && next_to_start_ < members_) {
      start_[next_to_start_].notify_one();
    }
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
  for (std::size_t q = 0; q < asked.size(); ++q) {
    requests_[asked[q]].value = round[q].value;
    waiting_[asked[q]] = 0;
  }
  not_yet_asked_ = static_cast<int>(asked.size());
  ++round_;
  round_done_.notify_all();
}
