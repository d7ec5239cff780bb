// The map's parallax view, drawn in the compensated mode below the two eyes. Under the first eye, the
// disparity of each of its pixels on a colour scale: grey at the screen plane, blue towards the nearer and
// green towards the farther comfortable limit, then, beyond the limits, magenta (nearer) and orange
// (farther) turning red at the edge of the search. Unreliable (interpolated) pixels are hatched, occluded
// ones dark, and the windows flagged for excessive parallax (white) or vertical misalignment (cyan, with
// its offset) are outlined. Under the second eye, the scale with the comfortable limits marked and what the
// matching found.
#pragma once

#include <OpenImageIO/imagebuf.h>

#include "quorvagpu/judgement.h"
#include "report/map_drawing.h"

namespace quorva {

constexpr Colour kOccludedColour{0.03f, 0.03f, 0.03f};
constexpr Colour kExcessiveOutline = kWhite;
constexpr Colour kVerticalOutline{0.1f, 0.95f, 0.95f};

// Where most of the reliably matched points lie: the 2nd, 50th and 98th percentiles of their parallax (a
// few outliers at the ends of the search say little of the picture), and the share beyond ±`comfort`.
struct ParallaxSpread {
  bool any = false;  // whether any point matched reliably
  float low = 0;
  float median = 0;
  float high = 0;
  double beyond_share = 0;
};
ParallaxSpread parallax_spread(const ParallaxFindings& findings, float comfort);

// The colour of a disparity (x_second − x_first, pixels) under the comfortable and search ranges.
Colour parallax_colour(float disparity, const ParallaxSettings& settings);

// The disparity view in `view`, an area of the user's image size in `buffer`; `size` is the text size.
void draw_parallax_view(OIIO::ImageBuf& buffer, const OIIO::ROI& view, const ParallaxReport& parallax,
                        int size);

// The scale, from the search's nearest to its farthest disparity with white ticks at the comfortable
// limits, and the matching's figures, from the top-left corner of `area`.
void draw_parallax_legend(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const ParallaxReport& parallax,
                          int size);

}  // namespace quorva
