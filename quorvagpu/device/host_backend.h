// The host backend: the CPU as one device, kernels run over all cores with OpenMP, each in the host's fast
// form where it has one and in its element form otherwise.
#pragma once

#include "device/backend.h"

namespace quorva::device {

// The forms the host backend runs a kernel in: its own fast forms, or the element forms only (the
// yardstick the fast forms are held to).
enum class HostForms { fast, element };

class HostBackend final : public Backend {
 public:
  // The CPU runs the double-precision kernels, so it reports the capability they were built for; the block
  // limit is the one the kernels were tuned for on the original devices.
  static constexpr int kMajor = 1;
  static constexpr int kMinor = 3;
  static constexpr int kMaxThreadsPerBlock = 512;

  // Starts the threads the kernels run on, as many as can be had.
  explicit HostBackend(HostForms forms = HostForms::fast);

  int device_count() override { return 1; }
  bool device_properties(int device, DeviceProperties& out) override;
  void set_device(int) override {}
  bool malloc(void** ptr, std::size_t bytes) override;
  bool memset(void* ptr, int value, std::size_t bytes) override;
  bool memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) override;
  bool memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) override;
  void free(void* ptr) override;
  bool launch(const KernelEntry& kernel, int blocks, int block_size, const void* args) override;
  bool launch_many(const KernelEntry& kernel, int blocks, int block_size, const void* args,
                   std::size_t args_size, int count) override;

 private:
  static bool accepts(int blocks, int block_size) {
    return blocks > 0 && block_size > 0 && block_size <= kMaxThreadsPerBlock;
  }

  HostForms forms_;
};

// What the host backend runs for one launch of `kernel`: its fast form where the host has one, else the
// element form. Runs the grid it is given, with no check of the configuration.
HostEntry host_form(const KernelEntry& kernel);

}  // namespace quorva::device
