// What the dense matching tells of the scene's structure: content nearer than the screen that a side edge
// of the frame cuts (a window violation), whether the occlusions lie where the eyes as given would see them
// (swapped eyes), and where the matching itself is unreliable.
#pragma once

#include <vector>

#include "quorvagpu/stereo_qc.h"

namespace quorva::qc {

struct EdgeViolation {
  bool left = true;  // the frame's left edge, else its right
  QcRegion box;
  double nearest_px = 0;  // the nearest row's parallax there (negative: before the screen)
};

// Runs of rows whose band beside a side edge lies, in the median of its reliable pixels, more than
// `least_px` before the screen. The band is a window wide, and at the left as much wider as the second eye
// sees content displaced (those columns are seen by the first eye alone).
std::vector<EdgeViolation> window_violations(const ParallaxFindings& matching, int window, int min_disparity,
                                             double least_px);

struct OcclusionOrder {
  int runs = 0;              // occluded runs that said which side they belong to
  double swapped_share = 0;  // of their pixels, those that say the eyes are swapped
};

// In a pair given as left, right, what the first eye alone sees lies beside the farther of the surfaces
// around it and continues it: its colour is that surface's. Each occluded run of a row between reliably
// matched surfaces a step apart votes by which side its colour continues.
OcclusionOrder occlusion_order(const float* first, const ParallaxFindings& matching);

struct UnreliableMatching {
  double share = 0;                 // of the textured pixels or of the textured points, whichever is more
  std::vector<QcRegion> regions;    // connected windows where matching failed
  std::vector<QcRegion> ambiguous;  // connected windows whose points all found their match repeated
};

// A textured point the QC tried to match, whether it found one match that agrees with the geometry, and
// whether it found a good match with another as good elsewhere (a repetitive pattern).
struct TriedPoint {
  int x = 0;
  int y = 0;
  bool matched = false;
  bool repeated = false;
};

// Where the view matcher left most textured pixels unreliable, and where the points found no match of
// their own (a repetitive pattern gives as good a match a period away, so neither can tell).
UnreliableMatching unreliable_matching(const std::vector<float>& first_luminance,
                                       const ParallaxFindings& matching,
                                       const std::vector<TriedPoint>& points, int window);

}  // namespace quorva::qc
