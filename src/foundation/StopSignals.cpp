/*
 * Turns SIGTERM and SIGINT into an orderly process exit. start blocks both and launches a detached
 * thread that sits in sigwait; when one arrives, that thread takes writing(), runs the installed
 * handler and ends the process.
 */
#include "foundation/StopSignals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>
#include <utility>

namespace stop_signals {
namespace {

std::atomic<int> g_received{0};

std::mutex& handler_mutex() {
  static std::mutex m;
  return m;
}

std::function<void(int)>& handler_slot() {
  static std::function<void(int)> h;
  return h;
}

sigset_t stop_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}

void wait_for_stop() {
  const sigset_t set = stop_set();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // Stored before waiting for writing(), so other threads can see the stop through received()
  // while a file is still being finished.
  g_received = signal;
  {
    // The file being written is finished first; nothing is written after this.
    std::lock_guard<std::recursive_mutex> quiet(writing());
    std::function<void(int)> handler;
    {
      // The handler is copied out so that it runs without handler_mutex held and may itself call
      // set_handler.
      std::lock_guard<std::mutex> lock(handler_mutex());
      handler = handler_slot();
    }
    if (handler) handler(signal);
    // _exit skips the stdio flush of a normal exit, so buffered output is written here.
    std::fflush(nullptr);
    ::_exit(128 + signal);
  }
}

}  // namespace

void start() {
  const sigset_t set = stop_set();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(wait_for_stop).detach();
}

std::recursive_mutex& writing() {
  static std::recursive_mutex m;
  return m;
}

void set_handler(std::function<void(int)> handler) {
  std::lock_guard<std::mutex> lock(handler_mutex());
  handler_slot() = std::move(handler);
}

int received() { return g_received; }

const char* signal_name(int signal) {
  switch (signal) {
    case SIGTERM:
      return "SIGTERM";
    case SIGINT:
      return "SIGINT";
    default:
      return "a signal";
  }
}

}  // namespace stop_signals
