#include "device/host_backend.h"

#include <omp.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "device/host_form.h"
#include "device/runtime.h"
#include "device/thread_pool.h"

namespace quorva::device {
namespace {

// Whole cache lines, so that vector loops over a buffer never share a line with another buffer.
constexpr std::size_t kAlignment = 64;

std::unique_ptr<Backend> make_host_backend() { return std::make_unique<HostBackend>(); }

// The host is the last device of every list.
const BackendRegistration host_registration(1, make_host_backend);

}  // namespace

HostBackend::HostBackend(HostForms forms) : forms_(forms) { start_thread_pool(); }

bool HostBackend::device_properties(int device, DeviceProperties& out) {
  if (device != 0) return false;
  out.name = "host CPU (" + std::to_string(omp_get_max_threads()) + " threads)";
  out.major = kMajor;
  out.minor = kMinor;
  out.maxThreadsPerBlock = kMaxThreadsPerBlock;
  out.maxGridSize = INT_MAX;  // any number of blocks
  return true;
}

bool HostBackend::malloc(void** ptr, std::size_t bytes) {
  const std::size_t rounded = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (rounded < bytes) return false;
  *ptr = rounded == 0 ? nullptr : std::aligned_alloc(kAlignment, rounded);
  return *ptr != nullptr || rounded == 0;
}

bool HostBackend::memset(void* ptr, int value, std::size_t bytes) {
  if (bytes != 0) std::memset(ptr, value, bytes);
  return true;
}

bool HostBackend::memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) {
  if (bytes != 0) std::memcpy(device_dst, host_src, bytes);
  return true;
}

// Launches run to completion before they return, so there is nothing to wait for here.
bool HostBackend::memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) {
  if (bytes != 0) std::memcpy(host_dst, device_src, bytes);
  return true;
}

void HostBackend::free(void* ptr) { std::free(ptr); }

HostEntry host_form(const KernelEntry& kernel) {
  const HostEntry fast = host_fast_form(kernel.id).run;
  return fast != nullptr ? fast : kernel.element_form;
}

// The CPU reports no errors of its own: a launch either runs or is refused, and both are success.
bool HostBackend::launch(const KernelEntry& kernel, int blocks, int block_size, const void* args) {
  if (!accepts(blocks, block_size)) return true;
  const HostEntry run = forms_ == HostForms::fast ? host_form(kernel) : kernel.element_form;
  run(blocks, block_size, args);
  return true;
}

bool HostBackend::launch_many(const KernelEntry& kernel, int blocks, int block_size, const void* args,
                              std::size_t args_size, int count) {
  const HostBatchEntry run_many = forms_ == HostForms::fast ? host_fast_form(kernel.id).run_many : nullptr;
  if (run_many == nullptr) return Backend::launch_many(kernel, blocks, block_size, args, args_size, count);
  if (accepts(blocks, block_size)) run_many(blocks, block_size, args, count);
  return true;
}

}  // namespace quorva::device
