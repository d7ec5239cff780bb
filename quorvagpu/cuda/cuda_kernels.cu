#include "cuda/cuda_kernels.h"
#include "kernels/kernel_list.h"

namespace quorva::cuda {
namespace {

using kernels::Twiddle;

// Twiddles from the table a launch brings from the workspace's plan, by the positions the element form asks
// them for: the host computed them, so the device's sums take the host's bits.
struct ForwardTable {
  const Twiddle* table;
  int W;
  __device__ Twiddle operator()(int c, int r) const { return table[c * W + r]; }
};

struct InverseTable {
  const Twiddle* table;
  int w;
  __device__ Twiddle operator()(int p, int q, int s, int t) const {
    return table[((p * w + q) * w + s) * w + t];
  }
};

struct AxisTable {
  const Twiddle* table;
  int size;
  __device__ Twiddle operator()(int k, int n) const { return table[k * size + n]; }
};

// The element of a kernel whose twiddles come from its launch's table; false for every other kernel (and a
// launch without a table), whose body then runs as it stands.
template <class Args>
__device__ bool run_with_table(const Args&) {
  return false;
}

__device__ bool run_with_table(const kernels::ForwardTransformArgs& a) {
  if (a.twiddles == nullptr) return false;
  kernels::forward_element(blockIdx.x, threadIdx.x, a, ForwardTable{a.twiddles, a.windowsize});
  return true;
}

__device__ bool run_with_table(const kernels::InverseTransformArgs& a) {
  if (a.twiddles == nullptr) return false;
  kernels::inverse_element(blockIdx.x, threadIdx.x, a, InverseTable{a.twiddles, a.windowsize});
  return true;
}

// The separable passes: the window's element, when it exists, with its axis twiddles from the table.
template <class Args, class Window>
__device__ bool run_separable_with_table(const Args& a, const Window& window) {
  if (a.twiddles == nullptr) return false;
  const int i = kernels::element_index(a.threads, blockIdx.x, threadIdx.x);
  if (kernels::separable_window_exists(i, a.windowsize, a.xthreads, a.ythreads))
    window(i, AxisTable{a.twiddles, a.windowsize});
  return true;
}

__device__ bool run_with_table(const kernels::SeparableForwardRowsArgs& a) {
  return run_separable_with_table(a,
                                  [&](int i, const AxisTable& t) { kernels::forward_rows_window(i, a, t); });
}

__device__ bool run_with_table(const kernels::SeparableForwardColumnsArgs& a) {
  return run_separable_with_table(
      a, [&](int i, const AxisTable& t) { kernels::forward_columns_window(i, a, t); });
}

__device__ bool run_with_table(const kernels::SeparableInverseColumnsArgs& a) {
  return run_separable_with_table(
      a, [&](int i, const AxisTable& t) { kernels::inverse_columns_window(i, a, t); });
}

__device__ bool run_with_table(const kernels::SeparableInverseRowsArgs& a) {
  return run_separable_with_table(a,
                                  [&](int i, const AxisTable& t) { kernels::inverse_rows_window(i, a, t); });
}

}  // namespace

#define QUORVA_CUDA_WRAPPER(handle, body, Args, stage)                 \
  __global__ void body(kernels::Args a) {                              \
    if (!run_with_table(a)) kernels::body(blockIdx.x, threadIdx.x, a); \
  }
QUORVA_KERNEL_LIST(QUORVA_CUDA_WRAPPER)
#undef QUORVA_CUDA_WRAPPER

const void* kernel_function(int id) {
#define QUORVA_CUDA_FUNCTION(handle, body, Args, stage) reinterpret_cast<const void*>(&body),
  static const void* const functions[] = {QUORVA_KERNEL_LIST(QUORVA_CUDA_FUNCTION)};
#undef QUORVA_CUDA_FUNCTION
  return id >= 0 && id < kernels::kKernelCount ? functions[id] : nullptr;
}

}  // namespace quorva::cuda
