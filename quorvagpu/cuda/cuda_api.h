// The calls the cuda backend makes into the CUDA runtime, behind an interface of our own: the real one
// forwards to the runtime (cuda_runtime_api.cu), and tests hand the backend a scripted one. Every call
// returns 0 on success and the runtime's error code otherwise.
#pragma once

#include <cstddef>

#include "device/device_properties.h"

namespace quorva::cuda {

class CudaApi {
 public:
  virtual ~CudaApi() = default;
  virtual int get_device_count(int& count) = 0;
  virtual int get_device_properties(int device, device::DeviceProperties& out) = 0;
  virtual int set_device(int device) = 0;
  virtual int malloc(void** ptr, std::size_t bytes) = 0;
  virtual int free(void* ptr) = 0;
  virtual int memset(void* ptr, int value, std::size_t bytes) = 0;
  // Copies in issue order after every earlier launch, as cudaMemcpy does.
  virtual int memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) = 0;
  virtual int memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) = 0;
  // Launches `function` (a __global__ function) on a one-dimensional grid; `params` points at each of its
  // parameters, as cudaLaunchKernel takes them.
  virtual int launch(const void* function, int blocks, int block_size, void** params) = 0;
  virtual const char* error_string(int error) = 0;
};

// The CUDA runtime itself.
CudaApi& cuda_runtime_api();

}  // namespace quorva::cuda
