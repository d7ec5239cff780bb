/*
 * Records the first SIGINT or SIGTERM in a flag that stop_requested reads.
 */
#include "batch/stop_request.h"

#include <csignal>

namespace quorva {
namespace {

volatile std::sig_atomic_t requested = 0;

void on_stop_signal(int signal) {
  // A second signal restores the default action and raises it again, ending the process at once.
  if (requested != 0) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    return;
  }
  requested = signal;
}

}  // namespace

void catch_stop_requests() {
  struct sigaction action = {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int stop_requested() { return requested; }

}  // namespace quorva
