// The cuda backend's kernels: a __global__ wrapper around each body of the kernel list, named as the kernel
// table names it, and taking (Args, const kernels::Twiddle* twiddles). The two transforms read their
// twiddles from a table the host computed and uploaded, so that their bits are the host's; the other
// kernels are given a null table.
#pragma once

namespace quorva::cuda {

// The __global__ function of kernel `id` of the list, as cudaLaunchKernel takes it; null for any other id.
const void* kernel_function(int id);

}  // namespace quorva::cuda
