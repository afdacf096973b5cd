#pragma once
// The signals that ask a run to stop, SIGTERM (a batch system's time limit, `kill`) and SIGINT
// (Ctrl-C), taken by a thread of their own instead of a handler that interrupts whatever the
// process is doing. Open MPI's launcher, signalled itself, sends SIGTERM (for either signal) to
// every process and follows it with SIGKILL one second later (odls_base_sigkill_timeout), so a
// stop cannot wait for the end of a replication: it waits only for the file being written (every
// writer holds `writing()` while it replaces a file, a bootstrap file and the record's count of
// its rows are changed under one hold, and the run's bookkeeping holds it while it changes what
// it will write), then the handler set for the process says what is saved, and the process ends
// with status 128 + signal.
#include <functional>
#include <mutex>

namespace stop_signals {

// Blocks SIGTERM and SIGINT in the calling thread, so in every thread started after it (MPI's
// and the fits' threads too), and starts the thread that waits for them. Call first in main.
void start();

// Held by every file replacement and by the bookkeeping of a run while it changes what it
// writes; the stop takes it before it acts, so it finds every file and the record whole.
std::recursive_mutex& writing();

// What this process does on a stop, on the waiting thread, with writing() held: e.g. mark the
// record interrupted and say what is saved. The process then ends with status 128 + signal.
// An empty handler (the default) ends the process at once.
void set_handler(std::function<void(int signal)> handler);

// The signal that stopped the run, 0 while none came.
int received();

// "SIGTERM", "SIGINT".
const char* signal_name(int signal);

}  // namespace stop_signals
