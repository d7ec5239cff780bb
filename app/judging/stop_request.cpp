/*
 * Records the first termination signal both in a sig_atomic_t and in an atomic flag, which callers
 * read through stop_requested, stop_flag and stop_reason. A second signal restores the default
 * action and raises itself again. catch_stop_requests must run before any of these signals
 * arrives.
 */
#include "judging/stop_request.h"

#include <csignal>
#include <initializer_list>

namespace quorva {
namespace {

volatile std::sig_atomic_t requested = 0;
std::atomic<bool> stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void on_stop_signal(int signal) {
  if (requested != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  // The signal's number is kept for stop_reason and stopped_exit_status; SIGTERM (15) gives 143.
  requested = signal;
  stop.store(true, std::memory_order_relaxed);
}

}  // namespace

void catch_stop_requests() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
}

int stop_requested() { return requested; }

const std::atomic<bool>* stop_flag() { return &stop; }

const char* stop_reason() {
  switch (requested) {
    case SIGINT:
      return "stopped by Ctrl-C (SIGINT)";
    case SIGTERM:
      return "stopped by SIGTERM";
    case SIGHUP:
      return "stopped by SIGHUP";
    default:
      return "stopped";
  }
}

}  // namespace quorva
