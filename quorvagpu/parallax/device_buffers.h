// Device memory that belongs to one call: every buffer taken here is freed when the holder goes.
#pragma once

#include <cstddef>
#include <vector>

#include "device/backend.h"

namespace quorva {

class DeviceBuffers {
 public:
  explicit DeviceBuffers(device::Backend& backend) : backend_(backend) {}
  ~DeviceBuffers() {
    for (void* p : taken_) backend_.free(p);
  }
  DeviceBuffers(const DeviceBuffers&) = delete;
  DeviceBuffers& operator=(const DeviceBuffers&) = delete;

  // `count` elements of T; nullptr (and `failed()`) when the device has not the memory.
  template <class T>
  T* take(std::size_t count) {
    void* p = nullptr;
    if (failed_) return nullptr;
    if (!backend_.malloc(&p, count * sizeof(T))) {
      failed_ = true;
      return nullptr;
    }
    taken_.push_back(p);
    return static_cast<T*>(p);
  }
  bool failed() const { return failed_; }

 private:
  device::Backend& backend_;
  std::vector<void*> taken_;
  bool failed_ = false;
};

}  // namespace quorva
