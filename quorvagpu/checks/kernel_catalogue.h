// The library's kernels, one handle for each kernel of the list, through which the checks launch them.
#pragma once

#include "device/kernel.h"
#include "kernels/kernel_list.h"

namespace quorva::catalogue {

// NOLINTNEXTLINE(bugprone-macro-parentheses): Args is a type
#define QUORVA_DECLARE_KERNEL(handle, body, Args, stage) extern const device::Kernel<kernels::Args> handle;
QUORVA_KERNEL_LIST(QUORVA_DECLARE_KERNEL)
#undef QUORVA_DECLARE_KERNEL

}  // namespace quorva::catalogue
