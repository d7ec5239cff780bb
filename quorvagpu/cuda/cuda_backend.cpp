/*
 * Lists the CUDA devices able to run the kernels and passes memory, copy and launch requests for
 * the selected one to the CudaApi it holds. Registration at rank 0 builds it over
 * cuda_runtime_api() when the runtime is first made. Each API result goes through check, which
 * reports a nonzero code, naming the call, its subject and the current device, and turns it into
 * false. launch tests the grid against the current device's limits, then looks up the kernel's
 * __global__ function by its list id.
 */
#include "cuda/cuda_backend.h"

#include <cstdio>
#include <memory>

#include "cuda/cuda_kernels.h"
#include "device/messages.h"
#include "device/runtime.h"

namespace quorva::cuda {
namespace {

std::unique_ptr<device::Backend> make_cuda_backend() {
  return std::make_unique<CudaBackend>(cuda_runtime_api());
}

// The GPUs come before the host in the device list.
const device::BackendRegistration cuda_registration(0, make_cuda_backend);

}  // namespace

CudaBackend::CudaBackend(CudaApi& api) : api_(api) {
  int count = 0;
  // A failed count leaves devices_ empty, so later index checks make every call a no-op; nothing
  // is printed, since check is not used here.
  if (api_.get_device_count(count) != 0) return;
  for (int ordinal = 0; ordinal < count; ++ordinal) {
    device::DeviceProperties properties;
    if (api_.get_device_properties(ordinal, properties) == 0 && device::runs_the_kernels(properties))
      devices_.push_back({ordinal, properties});
  }
}

bool CudaBackend::check(int error, const char* call, const char* subject) {
  if (error == 0) return true;
  // With no devices current_ stays 0, which fails this test, so the empty vector is never indexed.
  const char* device = current_ < device_count() ? devices_[current_].properties.name.c_str() : "no device";
  say_failure(library_messages(), "QUORVA: %s%s%s failed on the CUDA device '%s': %s\n", call,
              subject ? " " : "", subject ? subject : "", device, api_.error_string(error));
  return false;
}

bool CudaBackend::device_properties(int device, device::DeviceProperties& out) {
  if (device < 0 || device >= device_count()) return false;
  out = devices_[device].properties;
  return true;
}

void CudaBackend::set_device(int device) {
  if (device < 0 || device >= device_count()) return;
  current_ = device;
  // current_ is updated first, so a failing cudaSetDevice is reported under the requested device's
  // name.
  check(api_.set_device(devices_[device].ordinal), "cudaSetDevice");
}

bool CudaBackend::malloc(void** ptr, std::size_t bytes) {
  char size[48];
  // 48 bytes hold "of ", the 20 digits of any 64-bit size and " bytes".
  std::snprintf(size, sizeof size, "of %zu bytes", bytes);
  return check(api_.malloc(ptr, bytes), "cudaMalloc", size);
}

bool CudaBackend::memset(void* ptr, int value, std::size_t bytes) {
  return check(api_.memset(ptr, value, bytes), "cudaMemset");
}

bool CudaBackend::memcpy_to_device(void* device_dst, const void* host_src, std::size_t bytes) {
  return check(api_.memcpy_to_device(device_dst, host_src, bytes), "cudaMemcpy to the device");
}

bool CudaBackend::memcpy_to_host(void* host_dst, const void* device_src, std::size_t bytes) {
  return check(api_.memcpy_to_host(host_dst, device_src, bytes), "cudaMemcpy to the host");
}

void CudaBackend::free(void* ptr) { check(api_.free(ptr), "cudaFree"); }

bool CudaBackend::launch(const device::KernelEntry& kernel, int blocks, int block_size, const void* args) {
  if (current_ >= device_count()) return false;
  const device::DeviceProperties& limits = devices_[current_].properties;
  if (blocks <= 0 || block_size <= 0 || block_size > limits.maxThreadsPerBlock || blocks > limits.maxGridSize)
    return true;
  const void* function = kernel_function(kernel.id);
  if (function == nullptr) {
    say_failure(library_messages(), "QUORVA: the kernel %s has no CUDA form\n", kernel.name);
    return false;
  }
  // The API takes an array of pointers to the parameters; every kernel has one argument struct, so
  // one entry points at it.
  void* params[] = {const_cast<void*>(args)};
  return check(api_.launch(function, blocks, block_size, params), "the launch of", kernel.name);
}

}  // namespace quorva::cuda
