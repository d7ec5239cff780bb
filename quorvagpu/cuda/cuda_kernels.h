// The cuda backend's kernels: a __global__ wrapper around each body of the kernel list, named as the kernel
// table names it and taking its argument struct. The transforms read their twiddles from the table their
// arguments bring from the workspace's plan, computed and uploaded by the host, so that their bits are the
// host's.
#pragma once

namespace quorva::cuda {

// The __global__ function of kernel `id` of the list, as cudaLaunchKernel takes it; null for any other id.
const void* kernel_function(int id);

}  // namespace quorva::cuda
