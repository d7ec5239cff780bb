// The host's fast forms of kernels of the list: the same floats as the element form, computed faster.
#pragma once

#include "device/kernel.h"

namespace quorva::device {

struct HostFastForm {
  HostEntry run = nullptr;            // one launch
  HostBatchEntry run_many = nullptr;  // a run of launches done better together
};

// The fast form of kernel `id` of the list; both members null where the host has none (and for id −1).
const HostFastForm& host_fast_form(int id);

}  // namespace quorva::device
