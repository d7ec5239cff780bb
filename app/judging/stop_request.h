// A termination signal (Ctrl-C's SIGINT, SIGTERM, SIGHUP) asks the run to stop: the library's work ends at
// its next kernel launch, the pair in progress is dropped, and what was written stays in whole lines. A
// second signal ends the process at once.
#pragma once

#include <atomic>

namespace quorva {

// Catches SIGINT, SIGTERM and SIGHUP from now on.
void catch_stop_requests();

// The signal that asked to stop, or 0.
int stop_requested();

// Set by the first signal; sessions and the matcher read it before every launch.
const std::atomic<bool>* stop_flag();

// "stopped by SIGTERM", with the signal's name, for messages.
const char* stop_reason();

// The exit status after a stop: 128 + the signal's number, as shells report a process the signal ended.
inline int stopped_exit_status() { return 128 + stop_requested(); }

}  // namespace quorva
