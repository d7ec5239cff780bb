// What device selection needs to know about one device, as a CUDA device reports it.
#pragma once

#include <string>

namespace quorva::device {

struct DeviceProperties {
  std::string name;
  int major = 0;
  int minor = 0;
  int maxThreadsPerBlock = 0;
  int maxGridSize = 0;  // blocks along x
};

// Whether a device runs the library's kernels: compute capability 1.3 or higher (the double-precision
// kernels), and not the 9999.9999 that a CUDA runtime reports for an emulation device.
inline bool runs_the_kernels(const DeviceProperties& p) {
  return p.major < 1000 && p.minor < 1000 && (p.major > 1 || (p.major == 1 && p.minor >= 3));
}

}  // namespace quorva::device
