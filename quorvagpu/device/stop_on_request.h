// A backend that stops launching once asked: every launch after the flag is set is refused as a device
// error would be, so that the work in progress (a check, the matcher) ends at its next launch and the
// caller, seeing the flag, reports a stop rather than a fault. The flag may be set from a signal handler or
// another thread.
#pragma once

#include <atomic>

#include "device/backend.h"

namespace quorva::device {

class StopOnRequest final : public Backend {
 public:
  explicit StopOnRequest(Backend& backend, const std::atomic<bool>* stop = nullptr)
      : backend_(backend), stop_(stop) {}

  void set_flag(const std::atomic<bool>* stop) { stop_ = stop; }
  const std::atomic<bool>* flag() const { return stop_; }
  bool stopped() const { return stop_ != nullptr && stop_->load(std::memory_order_relaxed); }

  int device_count() override { return backend_.device_count(); }
  bool device_properties(int device, DeviceProperties& out) override {
    return backend_.device_properties(device, out);
  }
  void set_device(int device) override { backend_.set_device(device); }
  bool malloc(void** ptr, std::size_t bytes) override { return backend_.malloc(ptr, bytes); }
  bool memset(void* ptr, int value, std::size_t bytes) override { return backend_.memset(ptr, value, bytes); }
  bool memcpy_to_device(void* dst, const void* src, std::size_t bytes) override {
    return backend_.memcpy_to_device(dst, src, bytes);
  }
  bool memcpy_to_host(void* dst, const void* src, std::size_t bytes) override {
    return backend_.memcpy_to_host(dst, src, bytes);
  }
  void free(void* ptr) override { backend_.free(ptr); }
  bool launch(const KernelEntry& kernel, int blocks, int block_size, const void* args) override {
    return !stopped() && backend_.launch(kernel, blocks, block_size, args);
  }
  bool launch_many(const KernelEntry& kernel, int blocks, int block_size, const void* args,
                   std::size_t args_size, int count) override {
    return !stopped() && backend_.launch_many(kernel, blocks, block_size, args, args_size, count);
  }

 private:
  Backend& backend_;
  const std::atomic<bool>* stop_;
};

}  // namespace quorva::device
