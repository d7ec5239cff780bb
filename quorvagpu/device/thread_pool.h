// Starting the host backend's threads before any parallel region needs them. The OpenMP runtime ends the
// process with its own message when it cannot create a thread; started here, a pool that cannot have all
// its threads runs with those it got, down to one.
#pragma once

namespace quorva::device {

// Starts the pool with as many of the wanted threads as can be created, and limits later parallel regions to
// that many. Returns the number of threads in the pool; says on standard error when it is fewer than wanted.
int start_thread_pool();

}  // namespace quorva::device
