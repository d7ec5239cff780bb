// Launches that hold a host fast form to its kernel's element form: over more than every element, over
// part of them, and with a `threads` argument that is not the block size.
#pragma once

#include <algorithm>
#include <vector>

#include "device/host_backend.h"

namespace quorva::test {

struct Launch {
  int blocks;
  int block_size;
  int threads;  // the kernel's own block-size argument
};

// Launches over `elements`: every element and some more, about two thirds of them, and a `threads`
// argument one below the block size (elements computed twice, others never).
inline std::vector<Launch> launches_over(int elements, int block_size = 64) {
  const int T = block_size;
  return {{elements / T + 1, T, T}, {std::max(1, elements * 2 / 3 / T), T, T}, {elements / T + 2, T, T - 1}};
}

// The launch in the element form with the first arguments, and in the form the host backend runs with the
// second.
template <class Args>
void run_both(const device::Kernel<Args>& kernel, const Args& element_args, const Args& fast_args,
              const Launch& l) {
  kernel.entry.element_form(l.blocks, l.block_size, &element_args);
  device::host_form(kernel.entry)(l.blocks, l.block_size, &fast_args);
}

}  // namespace quorva::test
