// What a judgement in the parallax-compensated mode found, as the report and the map show it: the settings
// the views were matched with and what the matching found. The matching ran on the pair as the user gave it,
// so its windows and its disparity plane are in the user's frame already (report/user_frame.h): they need no
// turning.
#pragma once

#include "quorvagpu/parallax.h"

namespace quorva {

struct ParallaxReport {
  float comfort_degrees = 0;                   // --comfort
  double viewing_distance_pixels = 0;          // Display_Resolution · Ratio: turns pixels into degrees
  ParallaxSettings settings;                   // the comfortable range in pixels and the search range
  const ParallaxFindings* findings = nullptr;  // held by the run for as long as the report is written
};

}  // namespace quorva
