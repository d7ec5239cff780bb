#include "cuda/cuda_kernels.h"
#include "kernels/kernel_list.h"

namespace quorva::cuda {
namespace {

using kernels::ForwardTransformArgs;
using kernels::InverseTransformArgs;
using kernels::Twiddle;

// Twiddles of the forward transform of windows of W, for the launch's frequency column u: entry
// (v·W + c)·W + r.
struct UploadedForwardTwiddles {
  const ForwardTransformArgs& a;
  const Twiddle* table;
  __device__ Twiddle operator()(int c, int r) const {
    const int W = a.windowsize;
    return table[(a.v * W + c) * W + r];
  }
};

// Twiddles of the inverse transform of band windows of w: entry ((p·w + q)·w + s)·w + t.
struct UploadedInverseTwiddles {
  int w;
  const Twiddle* table;
  __device__ Twiddle operator()(int p, int q, int s, int t) const {
    return table[((p * w + q) * w + s) * w + t];
  }
};

// The element of a kernel whose twiddles come from an uploaded table; false for every other kernel, whose
// body then runs as it stands.
template <class Args>
__device__ bool run_with_uploaded_twiddles(const Args&, const Twiddle*) {
  return false;
}

__device__ bool run_with_uploaded_twiddles(const ForwardTransformArgs& a, const Twiddle* table) {
  kernels::forward_element(blockIdx.x, threadIdx.x, a, UploadedForwardTwiddles{a, table});
  return true;
}

__device__ bool run_with_uploaded_twiddles(const InverseTransformArgs& a, const Twiddle* table) {
  kernels::inverse_element(blockIdx.x, threadIdx.x, a, UploadedInverseTwiddles{a.windowsize, table});
  return true;
}

}  // namespace

#define QUORVA_CUDA_WRAPPER(handle, body, Args, stage)                                       \
  __global__ void body(kernels::Args a, const Twiddle* twiddles) {                           \
    if (!run_with_uploaded_twiddles(a, twiddles)) kernels::body(blockIdx.x, threadIdx.x, a); \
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
