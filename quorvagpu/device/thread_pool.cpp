#include "device/thread_pool.h"

#include <omp.h>
#include <pthread.h>

#include <vector>

#include "device/messages.h"

namespace quorva::device {
namespace {

// Creates up to `wanted` threads with the default attributes (those the OpenMP runtime uses), each waiting
// until all are made, and returns how many could be created.
int threads_that_start(int wanted) {
  pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
  pthread_mutex_lock(&mutex);
  std::vector<pthread_t> started;
  for (int i = 0; i < wanted; ++i) {
    pthread_t thread;
    const auto wait_for_all = [](void* m) -> void* {
      pthread_mutex_lock(static_cast<pthread_mutex_t*>(m));
      pthread_mutex_unlock(static_cast<pthread_mutex_t*>(m));
      return nullptr;
    };
    if (pthread_create(&thread, nullptr, wait_for_all, &mutex) != 0) break;
    started.push_back(thread);
  }
  pthread_mutex_unlock(&mutex);
  for (pthread_t thread : started) pthread_join(thread, nullptr);
  return static_cast<int>(started.size());
}

}  // namespace

int start_thread_pool() {
  const int wanted = omp_get_max_threads();
  const int threads = 1 + threads_that_start(wanted - 1);
  if (threads < wanted) {
    say_failure(library_messages(),
                "QUORVA: only %d of %d threads could be started; the analysis runs on %d\n", threads, wanted,
                threads);
    omp_set_num_threads(threads);
  }
  // The runtime keeps the threads of its first team for later regions. The team's size is read so that the
  // region is not optimised away.
  int team = 0;
#pragma omp parallel
  {
#pragma omp single
    team = omp_get_num_threads();
  }
  return team;
}

}  // namespace quorva::device
