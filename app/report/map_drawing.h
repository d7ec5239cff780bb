// What the map's views draw with: colours, boxes, outlines and words on an OpenImageIO buffer. Text is
// set in DejaVu Sans where the font is to be had; without it the map keeps its swatches and scales.
#pragma once

#include <OpenImageIO/imagebuf.h>

#include <array>
#include <string>
#include <vector>

#include "report/finding_kinds.h"
#include "report/user_frame.h"

namespace quorva {

using Colour = std::array<float, 3>;  // red, green, blue on 0–1

constexpr Colour kWhite{1.0f, 1.0f, 1.0f};
constexpr Colour kBlack{0.0f, 0.0f, 0.0f};

Colour mix(const Colour& a, const Colour& b, float t);

// A filled box from (x0, y0) to (x1, y1), both included.
void fill(OIIO::ImageBuf& buffer, int x0, int y0, int x1, int y1, const Colour& c);

// A rectangle's outline, two pixels thick, inside it.
void outline(OIIO::ImageBuf& buffer, const PixelRect& r, const Colour& c);

// Words from (x, baseline), clipped to `area`.
void text(OIIO::ImageBuf& buffer, const OIIO::ROI& area, int x, int baseline, const std::string& words,
          int size, const Colour& colour = kWhite, bool bold = false);

// The width the words take; an estimate when there is no font.
int text_width(const std::string& words, int size, bool bold = false);

// The words broken into lines no wider than `width` at their spaces (a word wider than that stands alone).
std::vector<std::string> wrap(const std::string& words, int width, int size);

// How a region is outlined: its line's colour, style and thickness, and the width of the dark halo on
// both sides of the line that keeps it readable on bright and busy pictures (0: none).
struct Stroke {
  Colour colour = kWhite;
  LineStyle style = LineStyle::kSolid;
  int thickness = 2;
  int halo = 1;
};

// Outlines the union of `rects`, shifted by (dx, dy), inside `clip`: the line runs inside the union's
// edge, its dashes counted along the edge.
void outline_region(OIIO::ImageBuf& buffer, const std::vector<PixelRect>& rects, int dx, int dy,
                    const OIIO::ROI& clip, const Stroke& stroke);

// A number as a person writes it: the fewest digits up to six.
std::string number(float value);

// A caption on a dark band at the top-left corner of `area`.
void caption(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const std::string& words, int size);

}  // namespace quorva
