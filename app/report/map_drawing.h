// What the map's views draw with: colours, boxes, outlines and words on an OpenImageIO buffer. Text is
// set in DejaVu Sans where the font is to be had; without it the map keeps its swatches and scales.
#pragma once

#include <OpenImageIO/imagebuf.h>

#include <array>
#include <string>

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

// Words in white from (x, baseline), clipped to `area`.
void text(OIIO::ImageBuf& buffer, const OIIO::ROI& area, int x, int baseline, const std::string& words,
          int size);

// The width the words take; an estimate when there is no font.
int text_width(const std::string& words, int size);

// A number as a person writes it: the fewest digits up to six.
std::string number(float value);

// A caption on a dark band at the top-left corner of `area`.
void caption(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const std::string& words, int size);

}  // namespace quorva
