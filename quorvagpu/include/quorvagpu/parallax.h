// Matching the two eyes before they are compared: the library's entry point for parallax compensation.
// A disparity is the column offset at which the second eye shows a point of the first eye
// (x_second − x_first, in whole pixels); images are float colour images (red, green, blue on 0–255, three
// floats per pixel, row-major) whose rows are the eyes' horizontal.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/status.h"

struct ParallaxSettings {
  int min_disparity = 0;  // the search range, wider than the comfortable range
  int max_disparity = 0;
  float comfort = 0;  // pixels: disparities beyond ±comfort are excessive
  int window = 0;     // side of the windows the findings are given for
};

// What each pixel of the first eye was matched as.
enum class ParallaxPixel : std::uint8_t {
  kReliable = 0,      // matched, and the second eye's match agrees
  kInterpolated = 1,  // unreliable match: disparity interpolated from reliable neighbours
  kOccluded = 2,      // seen by the first eye alone: the compensated eye keeps the first eye's colour
};

struct ParallaxWindow {
  int x = 0;  // top-left pixel and size (cut at the image edge)
  int y = 0;
  int width = 0;
  int height = 0;
  int vertical_offset = 0;  // how far down the second eye shows the window's content, in pixels
};

struct ParallaxFindings {
  int width = 0;
  int height = 0;
  std::vector<float> compensated;    // the second eye, matched to the first: width · height · 3 floats
  std::vector<float> disparity;      // per pixel; not-a-number where occluded
  std::vector<ParallaxPixel> kinds;  // per pixel
  bool any_reliable = false;         // the three figures below are of reliable pixels
  int min_disparity = 0;
  int median_disparity = 0;
  int max_disparity = 0;
  double interpolated_share = 0;  // of all pixels
  double occluded_share = 0;
  std::vector<ParallaxWindow> excessive;  // windows whose parallax lies beyond the comfortable range
  std::vector<ParallaxWindow> vertical;   // windows the second eye shows higher or lower
  // Windows of a repetitive pattern, whose periods the matching cannot tell apart: judged neither for
  // excessive parallax nor by their own vertical search.
  std::vector<ParallaxWindow> repetitive;
};

// Matches image1 (the second eye) to image0 (the first) and builds the compensated second eye. A failure
// when there is no device, device memory or a copy failed, or the settings are unusable (an empty search
// range or no window); a stop when `*stop` became true: it is read before every kernel launch, as a Session
// reads its stop flag.
QUORVAGPU_API quorva::Status Binocular_ParallaxCompensate_Export(const float* image0, const float* image1,
                                                                 int width, int height,
                                                                 const ParallaxSettings& settings,
                                                                 ParallaxFindings& findings,
                                                                 const std::atomic<bool>* stop = nullptr);

// Bytes that matching images of width × height pixels with these settings takes, on the device and on the
// host, so that a program can refuse a pair it cannot match before it allocates anything; 0 when the settings
// are unusable.
QUORVAGPU_API unsigned long long Binocular_ParallaxCompensate_bytes_Export(int width, int height,
                                                                           const ParallaxSettings& settings);
