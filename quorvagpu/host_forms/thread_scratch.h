// Working floats for every thread of a parallel region, taken before the region starts: an allocation that
// fails inside a region could not be reported, since an exception must not leave it.
#pragma once

#include <omp.h>

#include <cstddef>
#include <vector>

namespace quorva::host_forms {

class ThreadScratch {
 public:
  // Throws std::bad_alloc, outside any parallel region, when the memory cannot be had.
  explicit ThreadScratch(std::size_t floats_per_thread)
      : per_thread_(floats_per_thread),
        threads_(omp_get_max_threads()),
        floats_(per_thread_ * static_cast<std::size_t>(threads_)) {}

  // The team size to ask for: never more threads than there are slices.
  int threads() const { return threads_; }
  float* of_this_thread() {
    return floats_.data() + per_thread_ * static_cast<std::size_t>(omp_get_thread_num());
  }

 private:
  std::size_t per_thread_;
  int threads_;
  std::vector<float> floats_;
};

}  // namespace quorva::host_forms
