#include "cuda/cuda_backend.h"

#include <cstdio>
#include <tuple>

#include "cuda/cuda_kernels.h"
#include "host_forms/twiddle_tables.h"
#include "kernels/kernel_list.h"

namespace quorva::cuda {
namespace {

using kernels::KernelId;

// The twiddles a launch reads, in the layout its wrapper reads them, as (kernel, window size, u); u is 0
// but for the forward transform. The forward transform's are those of one frequency column u, all v (W³
// values: all frequencies at once would be W⁴, gigabytes for large windows), the inverse's those of band
// windows of w (w⁴, with w below 24 for every used level).
std::tuple<int, int, int> twiddle_key(KernelId kernel, const void* args) {
  if (kernel == KernelId::FourierLevel0) {
    const auto& a = *static_cast<const kernels::ForwardTransformArgs*>(args);
    return {static_cast<int>(kernel), a.windowsize, a.u};
  }
  if (kernel == KernelId::InverseLevels)
    return {static_cast<int>(kernel), static_cast<const kernels::InverseTransformArgs*>(args)->windowsize, 0};
  return {static_cast<int>(kernel), 0, 0};
}

host_forms::TwiddleTable host_twiddles(KernelId kernel, int W, int u) {
  if (kernel == KernelId::InverseLevels) return host_forms::inverse_twiddle_table(W);
  std::vector<std::pair<int, int>> column;
  column.reserve(W);
  for (int v = 0; v < W; ++v) column.emplace_back(u, v);
  return host_forms::forward_twiddle_table(W, column);
}

}  // namespace

CudaBackend::CudaBackend(CudaApi& api) : api_(api) {
  int count = 0;
  if (api_.get_device_count(count) != 0) return;
  for (int ordinal = 0; ordinal < count; ++ordinal) {
    device::DeviceProperties properties;
    if (api_.get_device_properties(ordinal, properties) == 0 && device::runs_the_kernels(properties))
      devices_.push_back({ordinal, properties});
  }
}

CudaBackend::~CudaBackend() { release_twiddles(); }

bool CudaBackend::check(int error, const char* call, const char* subject) {
  if (error == 0) return true;
  const char* device = current_ < device_count() ? devices_[current_].properties.name.c_str() : "no device";
  std::fprintf(stderr, "QUORVA: %s%s%s failed on the CUDA device '%s': %s\n", call, subject ? " " : "",
               subject ? subject : "", device, api_.error_string(error));
  return false;
}

bool CudaBackend::device_properties(int device, device::DeviceProperties& out) {
  if (device < 0 || device >= device_count()) return false;
  out = devices_[device].properties;
  return true;
}

void CudaBackend::set_device(int device) {
  if (device < 0 || device >= device_count()) return;
  if (device != current_) release_twiddles();
  current_ = device;
  check(api_.set_device(devices_[device].ordinal), "cudaSetDevice");
}

bool CudaBackend::malloc(void** ptr, std::size_t bytes) {
  char size[48];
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

bool CudaBackend::twiddles_for(const device::KernelEntry& kernel, const void* args, const void*& table) {
  const auto id = static_cast<KernelId>(kernel.id);
  const auto key = twiddle_key(id, args);
  const int W = std::get<1>(key);
  table = nullptr;
  if (W <= 0) return true;
  if (id == KernelId::FourierLevel0 && twiddles_.count(key) == 0) {
    // Launches come column by column: the previous column's table is done with.
    for (auto it = twiddles_.begin(); it != twiddles_.end();) {
      if (std::get<0>(it->first) != kernel.id) {
        ++it;
        continue;
      }
      api_.free(it->second);
      it = twiddles_.erase(it);
    }
  }
  void*& uploaded = twiddles_[key];
  if (uploaded == nullptr) {
    const host_forms::TwiddleTable host = host_twiddles(id, W, std::get<2>(key));
    const std::size_t bytes = host->size() * sizeof(kernels::Twiddle);
    if (!malloc(&uploaded, bytes)) return false;
    if (!memcpy_to_device(uploaded, host->data(), bytes)) {
      api_.free(uploaded);
      uploaded = nullptr;
      return false;
    }
  }
  table = uploaded;
  return true;
}

void CudaBackend::release_twiddles() {
  for (auto& [key, table] : twiddles_) {
    if (table != nullptr) api_.free(table);
  }
  twiddles_.clear();
}

bool CudaBackend::launch(const device::KernelEntry& kernel, int blocks, int block_size, const void* args) {
  if (current_ >= device_count()) return false;
  const device::DeviceProperties& limits = devices_[current_].properties;
  if (blocks <= 0 || block_size <= 0 || block_size > limits.maxThreadsPerBlock || blocks > limits.maxGridSize)
    return true;
  const void* function = kernel_function(kernel.id);
  if (function == nullptr) {
    std::fprintf(stderr, "QUORVA: the kernel %s has no CUDA form\n", kernel.name);
    return false;
  }
  const void* twiddles = nullptr;
  if (!twiddles_for(kernel, args, twiddles)) return false;
  void* params[] = {const_cast<void*>(args), &twiddles};
  return check(api_.launch(function, blocks, block_size, params), "the launch of", kernel.name);
}

}  // namespace quorva::cuda
