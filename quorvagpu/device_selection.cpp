/*
 * Picks the first device whose properties can be read and whose capability is at least 1.3, makes
 * it the current device and copies its properties to the caller; each device tried is reported on
 * `messages`, and a failure leaves `selected` untouched.
 */
#include "device_selection.h"

#include "messages.h"

namespace quorva {
namespace {

bool supports_required_capability(const device::DeviceProperties& p) {
  // Major and minor must each be below 1000; then 1.3 and 2.0 pass, while 1.2 fails.
  return p.major < 1000 && p.minor < 1000 && (p.major > 1 || (p.major == 1 && p.minor >= 3));
}

}  // namespace

bool select_device(device::DeviceDirectory& devices, device::DeviceProperties& selected,
                   std::FILE* messages) {
  const int count = devices.device_count();
  if (count == 0) {
    say(messages,
        "\n\nThere is NO CUDA device.\n Please configure your CUDA settings according to readme.txt! \n\n");
    return false;
  }
  int device = 0;
  device::DeviceProperties properties;
  bool accepted = false;
  for (; device < count; ++device) {
    // A device whose properties cannot be read is skipped without a message.
    if (!devices.device_properties(device, properties)) continue;
    say(messages, "Using device with major %d, minor %d !\n", properties.major, properties.minor);
    if (supports_required_capability(properties)) {
      accepted = true;
      break;
    }
  }
  if (!accepted) {
    say(messages,
        "\n\nThere is no device supporting required CUDA compute capability. We require a device with "
        "major=1 & minor=3, or higher\n");
    say(messages, "\nPlease configure your CUDA settings according to readme.txt! \n\n");
    return false;
  }
  devices.set_device(device);
  selected = properties;
  return true;
}

device::DeviceProperties& selected_device() {
  // One process-wide copy, value-initialised, filled only by a successful selection.
  static device::DeviceProperties selected;
  return selected;
}

}  // namespace quorva
