// The exported entry point of parallax compensation.
#include "checks/device_selection.h"
#include "device/runtime.h"
#include "device/stop_on_request.h"
#include "parallax/view_matcher.h"
#include "quorvagpu/parallax.h"

quorva::Status Binocular_ParallaxCompensate_Export(const float* image0, const float* image1, int width,
                                                   int height, const ParallaxSettings& settings,
                                                   ParallaxFindings& findings,
                                                   const std::atomic<bool>* stop) {
  // A session selects its device for itself: then the matcher selects the same one, quietly.
  quorva::device::DeviceProperties device = quorva::selected_device();
  // A device whose maxThreadsPerBlock is not positive counts as none selected yet; only then is
  // one selected here, its messages dropped into an empty sink, and failing that the call ends
  // before any matching.
  if (device.maxThreadsPerBlock <= 0 &&
      !quorva::select_device(quorva::device::runtime(), device, quorva::MessageSink{})) {
    return quorva::failed(quorva::kNoUsableDevice);
  }
  // Wrapping the runtime with the stop flag lets stopped() tell afterwards whether a false result
  // came from a requested stop rather than a failed allocation or copy.
  quorva::device::StopOnRequest backend(quorva::device::runtime(), stop);
  // The device's maxThreadsPerBlock goes to match_views with the images and settings.
  if (quorva::match_views(backend, image0, image1, width, height, settings, findings,
                          device.maxThreadsPerBlock)) {
    return {};
  }
  return backend.stopped()
             ? quorva::stopped_on_request()
             : quorva::failed("the views could not be matched (device memory or a copy failed)");
}

// Only forwards to match_views_bytes and selects no device.
unsigned long long Binocular_ParallaxCompensate_bytes_Export(int width, int height,
                                                             const ParallaxSettings& settings) {
  return quorva::match_views_bytes(width, height, settings);
}
