// Matching the second eye to the first and building the compensated second eye, as launches of the
// matcher's kernels: census signatures, semi-global matching over strips of rows, the consistency check
// between the eyes, filling, compensation and the window findings.
#pragma once

#include <cstdint>

#include "device/backend.h"
#include "quorvagpu/parallax.h"

namespace quorva {

// The matcher's constants, chosen on a calibrated stereo pair (see the README's figures).
struct MatcherTuning {
  int p1 = 8;                   // a step of one pixel of disparity between neighbours
  int p2 = 96;                  // a larger jump
  int uniqueness_percent = 10;  // another disparity this close in cost makes a match ambiguous
  int max_distance = 16;        // census bits (of 48) that may differ in a reliable match
  int strip_core_rows = 128;    // rows matched at a time: memory is strip × width × disparities
  int strip_overlap = 24;       // rows above and below a strip over which the vertical paths settle
  int max_vertical = 6;         // vertical offsets searched for misalignment
  int vertical_stride = 4;      // every n-th column and row of a window is matched for it
};

// False when device memory or a copy failed, or the settings are unusable (empty search range, a range
// wider than the matcher's costs can hold, no window).
bool match_views(device::Backend& backend, const float* image0, const float* image1, int width, int height,
                 const ParallaxSettings& settings, ParallaxFindings& findings, int threads_per_block,
                 const MatcherTuning& tuning = {});

// Bytes that match_views takes for these images and settings, on the device and on the host; 0 when the
// settings are unusable.
std::uint64_t match_views_bytes(int width, int height, const ParallaxSettings& settings,
                                const MatcherTuning& tuning = {});

}  // namespace quorva
