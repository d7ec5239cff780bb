// A kernel's host form: a chunk body that computes the element form's values faster, which the host backend
// runs in place of the element form. Forms register themselves under the kernel's place in the list when the
// library is loaded, so the device layer names none of them; the host backend's loop (host_loop.h) runs them.
#pragma once

#include "device/host_loop.h"
#include "device/kernel.h"

namespace quorva::device {

struct HostFastForm {
  HostEntry run = nullptr;            // one launch
  HostBatchEntry run_many = nullptr;  // a run of launches done better together
};

// One form's entry in the list of registered forms. Made once, as a static object of the form's own file;
// it allocates nothing, so that registering can never fail.
class HostFormRegistration {
 public:
  HostFormRegistration(int id, HostFastForm form) noexcept;
  HostFormRegistration(const HostFormRegistration&) = delete;
  HostFormRegistration& operator=(const HostFormRegistration&) = delete;

 private:
  friend HostFastForm host_fast_form(int id);
  int id_;
  HostFastForm form_;
  const HostFormRegistration* next_;
};

// The form registered for kernel `id` of the list; both members null where the host has none.
HostFastForm host_fast_form(int id);

// One launch of a kernel in its host form. A Form is made from the launch's arguments once (what is the same
// for every chunk: tables, thresholds) and offers
//   piece()                           consecutive elements a chunk takes;
//   elements()                        the elements below which the launch does work, or −1 when this launch
//                                     is one the form does not take (it then runs in the element form);
//   scratch_bytes()                   working memory each thread needs;
//   operator()(first, end, scratch)   the chunk body, for elements first … end − 1.
// A launch whose `threads` argument is not its block size computes other indices than 0, 1, 2, …; it runs in
// the element form.
template <class Args, KernelBody<Args> Element, class Form>
void run_host_form(int blocks, int block_size, const void* args) {
  const Args& a = *static_cast<const Args*>(args);
  if (a.threads == block_size) {
    const Form form(a);
    const long long limit = form.elements();
    if (limit >= 0) {
      for_each_chunk(covered_elements(blocks, block_size, limit), form.piece(), form.scratch_bytes(),
                     [&form](int first, int end, Scratch& scratch) { form(first, end, scratch); });
      return;
    }
  }
  run_each_index_on_host<Args, Element>(blocks, block_size, args);
}

}  // namespace quorva::device
