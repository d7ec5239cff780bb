// The CudaApi that forwards every call to the CUDA runtime.
#include <cuda_runtime.h>

#include "cuda/cuda_api.h"

namespace quorva::cuda {
namespace {

class RuntimeApi final : public CudaApi {
 public:
  int get_device_count(int& count) override { return cudaGetDeviceCount(&count); }
  int get_device_properties(int device, device::DeviceProperties& out) override {
    cudaDeviceProp p{};
    const cudaError_t error = cudaGetDeviceProperties(&p, device);
    if (error != cudaSuccess) return error;
    out.name = p.name;
    out.major = p.major;
    out.minor = p.minor;
    out.maxThreadsPerBlock = p.maxThreadsPerBlock;
    out.maxGridSize = p.maxGridSize[0];
    return cudaSuccess;
  }
  int set_device(int device) override { return cudaSetDevice(device); }
  int malloc(void** ptr, std::size_t bytes) override { return cudaMalloc(ptr, bytes); }
  int free(void* ptr) override { return cudaFree(ptr); }
  int memset(void* ptr, int value, std::size_t bytes) override { return cudaMemset(ptr, value, bytes); }
  int memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) override {
    return cudaMemcpy(device_dst, host_src, bytes, cudaMemcpyHostToDevice);
  }
  int memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) override {
    return cudaMemcpy(host_dst, device_src, bytes, cudaMemcpyDeviceToHost);
  }
  int launch(const void* function, int blocks, int block_size, void** params) override {
    const cudaError_t error = cudaLaunchKernel(function, dim3(blocks), dim3(block_size), params, 0, nullptr);
    // A refused launch also leaves its error to be fetched: take it, so that the next call does not report
    // it again.
    if (error != cudaSuccess) cudaGetLastError();
    return error;
  }
  const char* error_string(int error) override { return cudaGetErrorString(static_cast<cudaError_t>(error)); }
};

}  // namespace

CudaApi& cuda_runtime_api() {
  static RuntimeApi api;
  return api;
}

}  // namespace quorva::cuda
