/*
 * Defines one kernel handle per list entry, each holding the kernel's name, its numeric id and a
 * host loop that runs the body for every index.
 */
#include "checks/kernel_catalogue.h"

#include "device/host_loop.h"

namespace quorva::catalogue {

#define QUORVA_DEFINE_KERNEL(handle, body, Args, stage)    \
  const device::Kernel<kernels::Args> handle{              \
      {#body, static_cast<int>(kernels::KernelId::handle), \
       device::run_each_index_on_host<kernels::Args, kernels::body>}};
QUORVA_KERNEL_LIST(QUORVA_DEFINE_KERNEL)
#undef QUORVA_DEFINE_KERNEL

}  // namespace quorva::catalogue
