// The cuda backend: the CUDA devices that run the kernels (capability 1.3 or higher), memory on the current
// one, and every kernel of the list launched as its __global__ wrapper. Every runtime call goes through one
// checking helper, which names the call and the runtime's error on standard error.
#pragma once

#include <vector>

#include "cuda/cuda_api.h"
#include "device/backend.h"

namespace quorva::cuda {

class CudaBackend final : public device::Backend {
 public:
  // Reads the devices once. Without a driver or a GPU the runtime reports an error: there are then no
  // devices, and nothing is printed.
  explicit CudaBackend(CudaApi& api);
  CudaBackend(const CudaBackend&) = delete;
  CudaBackend& operator=(const CudaBackend&) = delete;

  int device_count() override { return static_cast<int>(devices_.size()); }
  bool device_properties(int device, device::DeviceProperties& out) override;
  void set_device(int device) override;
  bool malloc(void** ptr, std::size_t bytes) override;
  bool memset(void* ptr, int value, std::size_t bytes) override;
  bool memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) override;
  bool memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) override;
  void free(void* ptr) override;
  // A configuration beyond the current device's limits (no blocks, more threads per block or more blocks
  // than it takes) is skipped silently, as the device itself would refuse it.
  bool launch(const device::KernelEntry& kernel, int blocks, int block_size, const void* args) override;

 private:
  struct Device {
    int ordinal;  // the runtime's number for it
    device::DeviceProperties properties;
  };

  // True when `error` is 0; otherwise says on standard error which call failed on which device, and why.
  bool check(int error, const char* call, const char* subject = nullptr);

  CudaApi& api_;
  std::vector<Device> devices_;
  int current_ = 0;
};

}  // namespace quorva::cuda
