/*
 * Merges the registered backends into one Runtime that numbers their devices consecutively in rank
 * order. Each BackendRegistration, a static object, pushes itself onto a list during static
 * initialisation; runtime() walks the list on first call, sorts it by rank and calls each factory,
 * so CUDA devices (rank 0) precede the host (rank 1). backends_ must not be empty.
 */
#include "device/runtime.h"

#include <algorithm>

namespace quorva::device {
namespace {

const BackendRegistration*& first_registration() {
  static const BackendRegistration* first = nullptr;
  return first;
}

}  // namespace

BackendRegistration::BackendRegistration(int rank, Make make) noexcept
    : rank_(rank), make_(make), next_(first_registration()) {
  first_registration() = this;
}

Runtime::Runtime(std::vector<std::unique_ptr<Backend>> backends)
    : backends_(std::move(backends)), current_(backends_.back().get()) {}

int Runtime::device_count() {
  int count = 0;
  for (auto& backend : backends_) count += backend->device_count();
  return count;
}

Backend* Runtime::backend_of(int device, int& local) {
  for (auto& backend : backends_) {
    const int count = backend->device_count();
    if (device >= 0 && device < count) {
      local = device;
      return backend.get();
    }
    // With two CUDA devices and the host, device 2 becomes 0 on the host; negative numbers match
    // nothing and give null.
    device -= count;
  }
  return nullptr;
}

bool Runtime::device_properties(int device, DeviceProperties& out) {
  int local = 0;
  Backend* backend = backend_of(device, local);
  return backend != nullptr && backend->device_properties(local, out);
}

void Runtime::set_device(int device) {
  int local = 0;
  if (Backend* backend = backend_of(device, local)) {
    backend->set_device(local);
    current_ = backend;
  }
}

Runtime& runtime() {
  static Runtime instance = [] {
    std::vector<const BackendRegistration*> registered;
    for (const BackendRegistration* r = first_registration(); r != nullptr; r = r->next_)
      registered.push_back(r);
    // The stable sort keeps list order, newest registration first, among equal ranks.
    std::stable_sort(
        registered.begin(), registered.end(),
        [](const BackendRegistration* a, const BackendRegistration* b) { return a->rank_ < b->rank_; });
    std::vector<std::unique_ptr<Backend>> backends;
    backends.reserve(registered.size());
    for (const BackendRegistration* r : registered) backends.push_back(r->make_());
    return Runtime(std::move(backends));
  }();
  return instance;
}

}  // namespace quorva::device
