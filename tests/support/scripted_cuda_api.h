// A CUDA runtime as a test writes it: a list of devices (or an error in place of the list), memory that is
// the host's and stays readable until the script ends (so that a test can read what a launch was given),
// copies that fail on demand, and launches that are recorded but not run.
#pragma once

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "cuda/cuda_api.h"

namespace quorva::test {

class ScriptedCudaApi final : public cuda::CudaApi {
 public:
  // The runtime's codes for the errors the script gives.
  static constexpr int kOutOfMemory = 2;
  static constexpr int kNoDriver = 35;
  static constexpr int kLaunchFailure = 719;

  struct Launch {
    const void* function;
    int blocks;
    int block_size;
    std::vector<unsigned char> args;  // the argument struct's bytes
  };

  int device_count_error = 0;
  std::vector<device::DeviceProperties> devices;
  // Bytes of the argument struct each __global__ function takes, for recording its launches.
  std::map<const void*, std::size_t> args_sizes;
  // 1-based number of the call that fails; 0 never.
  int fail_malloc_at = 0;
  int fail_copy_to_device_at = 0;
  int fail_copy_to_host_at = 0;
  int fail_launch_at = 0;

  int current = -1;
  int mallocs = 0;
  int copies_to_device = 0;
  int copies_to_host = 0;
  std::vector<Launch> launches;
  std::vector<void*> freed;

  ScriptedCudaApi() = default;
  ScriptedCudaApi(const ScriptedCudaApi&) = default;
  ScriptedCudaApi& operator=(const ScriptedCudaApi&) = delete;
  ~ScriptedCudaApi() override {
    for (void* ptr : freed) std::free(ptr);
  }

  int get_device_count(int& count) override {
    count = static_cast<int>(devices.size());
    return device_count_error;
  }
  int get_device_properties(int device, device::DeviceProperties& out) override {
    out = devices.at(device);
    return 0;
  }
  int set_device(int device) override {
    current = device;
    return 0;
  }
  int malloc(void** ptr, std::size_t bytes) override {
    if (++mallocs == fail_malloc_at) return kOutOfMemory;
    *ptr = std::malloc(bytes == 0 ? 1 : bytes);
    return *ptr != nullptr ? 0 : kOutOfMemory;
  }
  int free(void* ptr) override {
    freed.push_back(ptr);
    return 0;
  }
  int memset(void* ptr, int value, std::size_t bytes) override {
    std::memset(ptr, value, bytes);
    return 0;
  }
  int memcpy_to_device(void* dst, const void* src, std::size_t bytes) override {
    if (++copies_to_device == fail_copy_to_device_at) return kLaunchFailure;
    std::memcpy(dst, src, bytes);
    return 0;
  }
  int memcpy_to_host(void* dst, const void* src, std::size_t bytes) override {
    if (++copies_to_host == fail_copy_to_host_at) return kLaunchFailure;
    std::memcpy(dst, src, bytes);
    return 0;
  }
  int launch(const void* function, int blocks, int block_size, void** params) override {
    const auto* args = static_cast<const unsigned char*>(params[0]);
    launches.push_back(
        {function, blocks, block_size, std::vector<unsigned char>(args, args + args_sizes.at(function))});
    return static_cast<int>(launches.size()) == fail_launch_at ? kLaunchFailure : 0;
  }
  const char* error_string(int error) override {
    switch (error) {
      case kOutOfMemory:
        return "out of memory";
      case kNoDriver:
        return "CUDA driver version is insufficient for CUDA runtime version";
      default:
        return "unspecified launch failure";
    }
  }
};

}  // namespace quorva::test
