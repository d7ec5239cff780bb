// The host backend with faults on demand: the n-th allocation, clearing, copy or launch fails, and every
// call is recorded, so that tests can see what a check does when the device lets it down. It can also run
// every kernel in its element form instead of the host's faster forms.
#pragma once

#include <string>
#include <vector>

#include "device/host_backend.h"

namespace quorva::test {

class FaultyBackend final : public device::Backend {
 public:
  // 1-based number of the call that fails; 0 never.
  int fail_malloc_at = 0;
  int fail_copy_to_device_at = 0;
  int fail_copy_to_host_at = 0;
  int fail_memset_at = 0;
  int fail_launch_at = 0;  // counts every launch, also each of a run of launches

  int mallocs = 0;
  int frees_of_non_null = 0;
  int copies_to_device = 0;
  int copies_to_host = 0;
  int memsets = 0;
  std::vector<std::string> launched;  // kernel names, in order
  // When set, every kernel runs in its element form.
  bool element_forms = false;

  int device_count() override { return host_.device_count(); }
  bool device_properties(int device, device::DeviceProperties& out) override {
    return host_.device_properties(device, out);
  }
  void set_device(int device) override { host_.set_device(device); }
  bool malloc(void** ptr, std::size_t bytes) override {
    if (++mallocs == fail_malloc_at) return false;
    return host_.malloc(ptr, bytes);
  }
  bool memset(void* ptr, int value, std::size_t bytes) override {
    if (++memsets == fail_memset_at) return false;
    return host_.memset(ptr, value, bytes);
  }
  bool memcpy_to_device(void* dst, const void* src, std::size_t bytes) override {
    if (++copies_to_device == fail_copy_to_device_at) return false;
    return host_.memcpy_to_device(dst, src, bytes);
  }
  bool memcpy_to_host(void* dst, const void* src, std::size_t bytes) override {
    if (++copies_to_host == fail_copy_to_host_at) return false;
    return host_.memcpy_to_host(dst, src, bytes);
  }
  void free(void* ptr) override {
    if (ptr != nullptr) ++frees_of_non_null;
    host_.free(ptr);
  }
  bool launch(const device::KernelEntry& kernel, int blocks, int block_size, const void* args) override {
    launched.emplace_back(kernel.name);
    if (static_cast<int>(launched.size()) == fail_launch_at) return false;
    return (element_forms ? element_ : host_).launch(kernel, blocks, block_size, args);
  }
  bool launch_many(const device::KernelEntry& kernel, int blocks, int block_size, const void* args,
                   std::size_t args_size, int count) override {
    const int first = static_cast<int>(launched.size()) + 1;
    if (element_forms || (fail_launch_at >= first && fail_launch_at < first + count))
      return Backend::launch_many(kernel, blocks, block_size, args, args_size, count);
    launched.insert(launched.end(), count, kernel.name);
    return host_.launch_many(kernel, blocks, block_size, args, args_size, count);
  }

 private:
  device::HostBackend host_;
  device::HostBackend element_{device::HostForms::element};
};

}  // namespace quorva::test
