/*
 * Forwards each memory operation and launch to the wrapped backend through timed. timed adds that
 * call's wall time and processor time to its name's entry in the two maps the header exposes.
 * Launches are filed under the kernel's name, so every launch of a kernel with that name adds to
 * one entry.
 */
#include "stage_timing_backend.h"

#include <chrono>
#include <ctime>

namespace quorva::bench {

// The guard's destructor runs after operation() has produced the return value, so the whole call
// is counted even when it returns false or throws. operator[] makes a zero entry on a name's first
// use, and the references stay valid because std::map does not move its nodes.
template <class Operation>
auto StageTimingBackend::timed(const std::string& name, const Operation& operation) {
  struct AddElapsed {
    double& total;
    double& cpu_total;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::clock_t cpu_start = std::clock();
    ~AddElapsed() {
      total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      cpu_total += static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
    }
  } add{seconds_[name], cpu_seconds_[name]};
  return operation();
}

bool StageTimingBackend::memset(void* ptr, int value, std::size_t bytes) {
  return timed("memset", [&] { return inner_.memset(ptr, value, bytes); });
}

bool StageTimingBackend::memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) {
  return timed("upload", [&] { return inner_.memcpy_to_device(device_dst, host_src, bytes); });
}

bool StageTimingBackend::memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) {
  return timed("copy back", [&] { return inner_.memcpy_to_host(host_dst, device_src, bytes); });
}

bool StageTimingBackend::launch(const device::KernelEntry& kernel, int blocks, int block_size,
                                const void* args) {
  return timed(kernel.name, [&] { return inner_.launch(kernel, blocks, block_size, args); });
}

bool StageTimingBackend::launch_many(const device::KernelEntry& kernel, int blocks, int block_size,
                                     const void* args, std::size_t args_size, int count) {
  return timed(kernel.name,
               [&] { return inner_.launch_many(kernel, blocks, block_size, args, args_size, count); });
}

}  // namespace quorva::bench
