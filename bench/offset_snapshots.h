// A backend that runs everything on another one and, at each copy back of the contour check's merged plane
// (the end of a sampling offset), keeps what that offset's comparison read and wrote: every level's flags,
// both eyes' band images with their Lab values, and both eyes' adaptation luminances.
#pragma once

#include <vector>

#include "checks/compare_workspace.h"
#include "device/backend.h"

namespace quorva::bench {

struct OffsetSnapshot {
  std::vector<float> level_planes;  // level k's flags at (endlevel − 1 − k) · N, as the check leaves them
  std::vector<std::vector<float>> bands[2];  // per eye and level k (index k): w_k² · N · 6 floats
  std::vector<float> averagelum[2];
};

class SnapshotBackend final : public device::Backend {
 public:
  explicit SnapshotBackend(device::Backend& inner) : inner_(inner) {}

  // From now on every copy back is the end of an offset of the check on `ws`.
  void watch(const CompareWorkspace& ws) { ws_ = &ws; }
  const std::vector<OffsetSnapshot>& snapshots() const { return snapshots_; }

  int device_count() override { return inner_.device_count(); }
  bool device_properties(int device, device::DeviceProperties& out) override {
    return inner_.device_properties(device, out);
  }
  void set_device(int device) override { inner_.set_device(device); }
  bool malloc(void** ptr, std::size_t bytes) override { return inner_.malloc(ptr, bytes); }
  void free(void* ptr) override { inner_.free(ptr); }
  bool memset(void* ptr, int value, std::size_t bytes) override { return inner_.memset(ptr, value, bytes); }
  bool memcpy_to_device(void* dst, const void* src, std::size_t bytes) override {
    return inner_.memcpy_to_device(dst, src, bytes);
  }
  bool memcpy_to_host(void* dst, const void* src, std::size_t bytes) override;
  bool launch(const device::KernelEntry& kernel, int blocks, int block_size, const void* args) override {
    return inner_.launch(kernel, blocks, block_size, args);
  }
  bool launch_many(const device::KernelEntry& kernel, int blocks, int block_size, const void* args,
                   std::size_t args_size, int count) override {
    return inner_.launch_many(kernel, blocks, block_size, args, args_size, count);
  }

 private:
  device::Backend& inner_;
  const CompareWorkspace* ws_ = nullptr;
  std::vector<OffsetSnapshot> snapshots_;
};

}  // namespace quorva::bench
