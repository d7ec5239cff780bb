// Element-wise kernels whose elements are independent and guarded by `i < limit` run on the host as
// chunks of consecutive indices, each chunk a loop that the compiler turns into vector lanes. A launch
// whose `threads` argument is not its block size computes other indices than 0, 1, 2, …; it runs in the
// element form.
#pragma once

#include <algorithm>
#include <cstdint>

#include "device/host_launch_loop.h"

namespace quorva::host_forms {

// Consecutive elements handed to one vector loop.
constexpr int kChunk = 1024;

// Calls chunk(first, end) over [0, n) in pieces of kChunk, spread over the cores, where n is the number
// of elements below `limit` that the launch reaches; or runs the element body when the launch's indices
// are not 0, 1, 2, …
template <class Args, device::KernelBody<Args> Body, class Chunk>
void run_element_range(int blocks, int block_size, const Args& a, int limit, const Chunk& chunk) {
  if (a.threads != block_size) {
    device::run_each_index_on_host<Args, Body>(blocks, block_size, &a);
    return;
  }
  const std::int64_t covered = static_cast<std::int64_t>(blocks) * block_size;
  const int n = static_cast<int>(std::max<std::int64_t>(0, std::min<std::int64_t>(covered, limit)));
  const int chunks = (n + kChunk - 1) / kChunk;
#pragma omp parallel for schedule(static)
  for (int c = 0; c < chunks; ++c) chunk(c * kChunk, std::min(n, (c + 1) * kChunk));
}

}  // namespace quorva::host_forms
