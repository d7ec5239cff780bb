// The exported entry point of parallax compensation.
#include "checks/device_selection.h"
#include "device/runtime.h"
#include "parallax/view_matcher.h"
#include "quorvagpu/parallax.h"

bool Binocular_ParallaxCompensate_Export(const float* image0, const float* image1, int width, int height,
                                         const ParallaxSettings& settings, ParallaxFindings& findings) {
  // A session selects its device for itself: then the matcher selects the same one, quietly.
  quorva::device::DeviceProperties device = quorva::selected_device();
  if (device.maxThreadsPerBlock <= 0 && !quorva::select_device(quorva::device::runtime(), device, nullptr)) {
    return false;
  }
  return quorva::match_views(quorva::device::runtime(), image0, image1, width, height, settings, findings,
                             device.maxThreadsPerBlock);
}
