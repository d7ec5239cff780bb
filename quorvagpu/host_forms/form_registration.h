// Registers a host form under its kernel of the list: QUORVA_HOST_FORM(handle, Form) in the form's file makes
// the host backend run Form for every launch of the kernel `handle` (kernels/kernel_list.h) that it takes,
// and the kernel's element form for the others.
#pragma once

#include <cstddef>

#include "device/host_form.h"
#include "kernels/kernel_list.h"

// The form is the rest of the arguments, so that a template's commas need no parentheses.
#define QUORVA_HOST_FORM(handle, ...)                                           \
  const ::quorva::device::HostFormRegistration handle##_host_form(              \
      static_cast<int>(::quorva::kernels::KernelId::handle),                    \
      {::quorva::device::run_host_form<                                         \
          ::quorva::kernels::Listed<::quorva::kernels::KernelId::handle>::Args, \
          ::quorva::kernels::Listed<::quorva::kernels::KernelId::handle>::element, __VA_ARGS__>})

namespace quorva::host_forms {

// The form of a kernel whose elements are independent: `Body(args, first, end)` computes elements first …
// end − 1 of the `Limit(args)` that do work, kPiece at a time (a loop the compiler turns into vector lanes).
template <class Args, long long (*Limit)(const Args&), void (*Body)(const Args&, int, int)>
struct IndependentElements {
  int piece() const { return 1024; }
  explicit IndependentElements(const Args& args) : a(args) {}
  long long elements() const { return Limit(a); }
  std::size_t scratch_bytes() const { return 0; }
  void operator()(int first, int end, device::Scratch&) const { Body(a, first, end); }
  const Args& a;
};

}  // namespace quorva::host_forms
