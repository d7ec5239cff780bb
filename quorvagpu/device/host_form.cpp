#include "device/host_form.h"

namespace quorva::device {
namespace {

// The registered forms, newest first; constant once the library is loaded.
const HostFormRegistration*& first_registration() {
  static const HostFormRegistration* first = nullptr;
  return first;
}

}  // namespace

HostFormRegistration::HostFormRegistration(int id, HostFastForm form) noexcept
    : id_(id), form_(form), next_(first_registration()) {
  first_registration() = this;
}

HostFastForm host_fast_form(int id) {
  for (const HostFormRegistration* r = first_registration(); r != nullptr; r = r->next_) {
    if (r->id_ == id) return r->form_;
  }
  return {};
}

}  // namespace quorva::device
