/*
 * Picks the device the library runs on. It counts the devices, reads each one's properties in turn
 * and makes the first that runs the kernels current. It also keeps one shared record of the chosen
 * device.
 */
#include "checks/device_selection.h"

#include "device/messages.h"

namespace quorva {
bool select_device(device::DeviceDirectory& devices, device::DeviceProperties& selected,
                   const MessageSink& messages) {
  const int count = devices.device_count();
  if (count == 0) {
    say(messages,
        "\n\nThere is NO CUDA device.\n Please configure your CUDA settings according to readme.txt! \n\n");
    return false;
  }
  int device = 0;
  device::DeviceProperties properties;
  bool accepted = false;
  // The loop leaves `device` at the accepted index; a device whose properties cannot be read is
  // skipped without a message.
  for (; device < count; ++device) {
    if (!devices.device_properties(device, properties)) continue;
    say(messages, "Using device with major %d, minor %d !\n", properties.major, properties.minor);
    if (device::runs_the_kernels(properties)) {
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
  // `selected` is written only on success, so after a failure the caller's record keeps what it
  // held.
  selected = properties;
  return true;
}

device::DeviceProperties& selected_device() {
  static device::DeviceProperties selected;
  return selected;
}

}  // namespace quorva
