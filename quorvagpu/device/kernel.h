// A kernel as the runtime layer sees it: its name, its place in the kernel list, and its element form on
// the host. The arguments travel as one struct per kernel, passed by address, so that every backend hands
// the body exactly the values the caller gave, in the same order.
#pragma once

namespace quorva::device {

// Runs `blocks` × `block_size` indices of the kernel on the host, each once.
using HostEntry = void (*)(int blocks, int block_size, const void* args);
// Runs `count` launches of the same geometry, `args` pointing at an array of their argument structs, with
// the result of running them one after the other.
using HostBatchEntry = void (*)(int blocks, int block_size, const void* args, int count);

struct KernelEntry {
  const char* name;
  // Place in the kernel list (kernels/kernel_list.h), under which each backend keeps its entry for the
  // kernel: the host its fast form when it has one, the cuda backend the kernel's __global__ wrapper.
  // −1 for a kernel outside the list, which only the host runs.
  int id;
  HostEntry element_form;  // the body once per index on the host: the form every other form must match
};

// Typed handle so that a launch can only be given the argument struct its kernel takes.
template <class Args>
struct Kernel {
  KernelEntry entry;
};

}  // namespace quorva::device
