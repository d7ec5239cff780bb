// Ctrl-C and kill ask a batch to stop after the pair it is judging, so that its output ends with a whole
// line; a second Ctrl-C stops it at once.
#pragma once

namespace quorva {

// Catches SIGINT and SIGTERM from now on.
void catch_stop_requests();

// The signal that asked to stop, or 0.
int stop_requested();

}  // namespace quorva
