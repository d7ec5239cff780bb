#include "report/map_drawing.h"

#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdio>

namespace quorva {
namespace {

constexpr const char* kFont = "DejaVuSans";

}  // namespace

Colour mix(const Colour& a, const Colour& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

void fill(OIIO::ImageBuf& buffer, int x0, int y0, int x1, int y1, const Colour& c) {
  OIIO::ImageBufAlgo::render_box(buffer, x0, y0, x1, y1, c, true);
}

void outline(OIIO::ImageBuf& buffer, const PixelRect& r, const Colour& c) {
  for (int inset = 0; inset < 2 && 2 * inset < std::min(r.width, r.height); ++inset) {
    OIIO::ImageBufAlgo::render_box(buffer, r.x + inset, r.y + inset, r.x + r.width - 1 - inset,
                                   r.y + r.height - 1 - inset, c);
  }
}

void text(OIIO::ImageBuf& buffer, const OIIO::ROI& area, int x, int baseline, const std::string& words,
          int size) {
  OIIO::ImageBufAlgo::render_text(buffer, x, baseline, words, size, kFont, kWhite,
                                  OIIO::ImageBufAlgo::TextAlignX::Left,
                                  OIIO::ImageBufAlgo::TextAlignY::Baseline, 0, area);
  buffer.geterror();  // a missing font is not an error of the map
}

int text_width(const std::string& words, int size) {
  const OIIO::ROI extent = OIIO::ImageBufAlgo::text_size(words, size, kFont);
  if (extent.defined()) return extent.width();
  return static_cast<int>(words.size()) * size * 11 / 20;
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

void caption(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const std::string& words, int size) {
  fill(buffer, area.xbegin, area.ybegin,
       std::min(area.xend - 1, area.xbegin + text_width(words, size) + size), area.ybegin + size + size / 2,
       kBlack);
  text(buffer, area, area.xbegin + size / 2, area.ybegin + size + size / 4 - 1, words, size);
}

}  // namespace quorva
