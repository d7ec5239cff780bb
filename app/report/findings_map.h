// The map: a picture a person reads at a glance. On the left, the first eye's image as the user's file
// shows it, dimmed, under a heat overlay of the colour check's mean difference (from half its threshold
// up; yellow to red from the threshold on) and the outlines of the windows the contour check flagged,
// coloured by the coarsest level that flagged them. On the right, the second eye with the same outlines
// and a legend. In the parallax-compensated mode the second eye is the compensated one, and the parallax
// view and its legend lie below the two (parallax_view.h).
#pragma once

#include <OpenImageIO/imagebuf.h>

#include <array>
#include <string>

#include "quorvagpu/findings.h"
#include "report/parallax_report.h"

namespace quorva {

// The overlay colour (red, green, blue on 0–1) and its opacity for a mean difference `ratio` times the
// threshold; opacity 0 below half the threshold.
struct HeatColour {
  std::array<float, 3> rgb;
  float opacity;
};
HeatColour heat_colour(float ratio);

// The outline colour of a window whose coarsest flagging level is `level`.
std::array<float, 3> level_colour(int level);

// Twice the user's image wide, as high as it, and twice as high with `parallax`. `first` and `second` are
// the portrait float colour images the checks took; the findings must be gathered.
OIIO::ImageBuf draw_findings_map(const Findings& findings, const float* first, const float* second,
                                 const ParallaxReport* parallax = nullptr);

// Encodes the map as an 8-bit PNG into `png`; `error` says why not.
bool encode_png(const OIIO::ImageBuf& map, std::string& png, std::string& error);

}  // namespace quorva
