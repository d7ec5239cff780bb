/*
 * Drawing primitives for the findings map over an OpenImageIO buffer: colour mixing, boxes,
 * ASCII-spelled text that is skipped when wholly outside its area, wrapping by measured width, and
 * outline_region. outline_region marks the union of rectangles in a grid, measures each cell's
 * distance to the union's edge, and paints stroke, dashes and dark halo from those distances.
 * Width measurement falls back to an estimate when no font gives an extent.
 */
#include "report/map_drawing.h"

#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace quorva {
namespace {

constexpr const char* kFont = "DejaVuSans";
constexpr const char* kBoldFont = "DejaVuSans-Bold";

// OpenImageIO's text drawing takes 7-bit characters only: the few others the map's words use are spelled
// out.
std::string drawable(const std::string& words) {
  // The search resumes past the inserted text, so a replacement is never scanned again.
  static const std::pair<const char*, const char*> kSpelled[] = {
      {"\u0394E", "dE"}, {"\u00b0", " deg"}, {"\u00b1", "+-"}, {"\u2212", "-"}, {"\u2013", "-"}};
  std::string out = words;
  for (const auto& [from, to] : kSpelled) {
    const std::string f = from;
    for (std::size_t at = out.find(f); at != std::string::npos; at = out.find(f, at)) {
      out.replace(at, f.size(), to);
      at += std::string(to).size();
    }
  }
  return out;
}

}  // namespace

// Per-channel linear interpolation: t = 0 gives a, t = 1 gives b; 0.2 toward 1.0 at t = 0.25 gives
// 0.4.
Colour mix(const Colour& a, const Colour& b, float t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

void fill(OIIO::ImageBuf& buffer, int x0, int y0, int x1, int y1, const Colour& c) {
  OIIO::ImageBufAlgo::render_box(buffer, x0, y0, x1, y1, c, true);
}

void outline(OIIO::ImageBuf& buffer, const PixelRect& r, const Colour& c) {
  // Two nested boxes make a line two pixels thick; a rectangle 2 pixels or less across gets only
  // the outer one, since 2 < 2 fails.
  for (int inset = 0; inset < 2 && 2 * inset < std::min(r.width, r.height); ++inset) {
    OIIO::ImageBufAlgo::render_box(buffer, r.x + inset, r.y + inset, r.x + r.width - 1 - inset,
                                   r.y + r.height - 1 - inset, c);
  }
}

void text(OIIO::ImageBuf& buffer, const OIIO::ROI& area, int x, int baseline, const std::string& words,
          int size, const Colour& colour, bool bold) {
  const std::string drawn = drawable(words);
  const char* font = bold ? kBoldFont : kFont;
  // OpenImageIO aborts when the text lies wholly outside the area it may draw in, as in a tiny picture's
  // legend: such text is not drawn at all.
  OIIO::ROI extent = OIIO::ImageBufAlgo::text_size(drawn, size, font);
  // With no extent the visibility check is skipped and rendering is attempted anyway.
  if (extent.defined()) {
    extent.xbegin += x;
    extent.xend += x;
    extent.ybegin += baseline;
    extent.yend += baseline;
    const OIIO::ROI visible = OIIO::roi_intersection(OIIO::roi_intersection(extent, area), buffer.roi());
    if (visible.width() <= 0 || visible.height() <= 0) return;
  }
  OIIO::ImageBufAlgo::render_text(buffer, x, baseline, drawn, size, font, colour,
                                  OIIO::ImageBufAlgo::TextAlignX::Left,
                                  OIIO::ImageBufAlgo::TextAlignY::Baseline, 0, area);
  // Reading the error clears it, so a failed render leaves none pending on the buffer.
  buffer.geterror();  // a missing font is not an error of the map
}

int text_width(const std::string& words, int size, bool bold) {
  const OIIO::ROI extent = OIIO::ImageBufAlgo::text_size(drawable(words), size, bold ? kBoldFont : kFont);
  if (extent.defined()) return extent.width();
  // Estimate of 0.55 of the size per byte: 10 bytes at size 20 give 110.
  return static_cast<int>(words.size()) * size * 11 / 20;
}

std::vector<std::string> wrap(const std::string& words, int width, int size) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  // Words are split at single spaces; start passes words.size() only after the last word. A line
  // breaks only when it already holds something, so an over-wide word still gets a line of its
  // own; empty input yields no lines.
  while (start <= words.size()) {
    std::size_t end = words.find(' ', start);
    if (end == std::string::npos) end = words.size();
    const std::string word = words.substr(start, end - start);
    std::string longer = line;
    if (!longer.empty()) longer += ' ';
    longer += word;
    if (!line.empty() && text_width(longer, size) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = longer;
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

namespace {

// Chessboard distance of every cell of a w × h grid to the nearest cell where `inside` differs from its
// own, capped at `cap`: two passes, forward and back.
std::vector<int> distance_to_edge(const std::vector<std::uint8_t>& inside, int w, int h, int cap) {
  // Cells start at the cap, so no distance exceeds it; a neighbour across the edge gives 1, a
  // same-side neighbour its own distance plus one.
  std::vector<int> d(inside.size(), cap);
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
  const auto relax = [&](int x, int y, int nx, int ny) {
    if (nx < 0 || ny < 0 || nx >= w || ny >= h) return;
    const int step = inside[at(nx, ny)] != inside[at(x, y)] ? 1 : d[at(nx, ny)] + 1;
    d[at(x, y)] = std::min(d[at(x, y)], step);
  };
  // The forward pass takes the neighbours already visited above and left, the backward pass those
  // below and right, so all eight are relaxed.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      relax(x, y, x - 1, y);
      relax(x, y, x - 1, y - 1);
      relax(x, y, x, y - 1);
      relax(x, y, x + 1, y - 1);
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    for (int x = w - 1; x >= 0; --x) {
      relax(x, y, x + 1, y);
      relax(x, y, x + 1, y + 1);
      relax(x, y, x, y + 1);
      relax(x, y, x - 1, y + 1);
    }
  }
  return d;
}

// Whether the line is drawn at `along`, a position counted along the edge.
bool dash_on(LineStyle style, int along, int thickness) {
  // Patterns scale with the thickness, at least 2: with thickness 3, dashed is on for 12 of every
  // 18 positions, dotted 3 of 6, dash-dot 12 and then 3 of every 24.
  const int unit = std::max(thickness, 2);
  switch (style) {
    case LineStyle::kSolid:
      return true;
    case LineStyle::kDashed:
      return along % (6 * unit) < 4 * unit;
    case LineStyle::kDotted:
      return along % (2 * unit) < unit;
    case LineStyle::kDashDot:
      return along % (8 * unit) < 4 * unit ||
             (along % (8 * unit) >= 5 * unit && along % (8 * unit) < 6 * unit);
  }
  return true;
}

}  // namespace

void outline_region(OIIO::ImageBuf& buffer, const std::vector<PixelRect>& rects, int dx, int dy,
                    const OIIO::ROI& clip, const Stroke& stroke) {
  if (rects.empty()) return;
  // The union in a grid around it, wide enough for the outer halo.
  const int margin = stroke.halo + 1;
  int x0 = rects[0].x, y0 = rects[0].y, x1 = x0, y1 = y0;
  for (const PixelRect& r : rects) {
    x0 = std::min(x0, r.x);
    y0 = std::min(y0, r.y);
    x1 = std::max(x1, r.x + r.width);
    y1 = std::max(y1, r.y + r.height);
  }
  // Only the corner moves by the margin; w and h add it again, leaving margin cells on every side.
  x0 -= margin;
  y0 -= margin;
  const int w = x1 + margin - x0;
  const int h = y1 + margin - y0;
  std::vector<std::uint8_t> inside(static_cast<std::size_t>(w) * h, 0);
  for (const PixelRect& r : rects) {
    for (int y = r.y; y < r.y + r.height; ++y) {
      std::fill_n(
          inside.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y - y0) * w + (r.x - x0)),
          r.width, 1);
    }
  }
  // Cells farther than stroke plus halo keep the cap and are never painted.
  const int cap = stroke.thickness + stroke.halo + 1;
  const std::vector<int> d = distance_to_edge(inside, w, h, cap);
  const Colour dark{0.0f, 0.0f, 0.0f};
  for (int y = 0; y < h; ++y) {
    const int py = y + y0 + dy;
    if (py < clip.ybegin || py >= clip.yend) continue;
    for (int x = 0; x < w; ++x) {
      const int px = x + x0 + dx;
      if (px < clip.xbegin || px >= clip.xend) continue;
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      const int depth = d[i];
      Colour c;
      float opacity = 0.0f;
      // Inside cells within the thickness form the stroke, dashed by px + py; its gaps take the
      // halo's dark at 0.7, or nothing without a halo.
      if (inside[i] && depth <= stroke.thickness) {
        const bool on = dash_on(stroke.style, px + py, stroke.thickness);
        c = on ? stroke.colour : dark;
        opacity = on ? 1.0f : (stroke.halo > 0 ? 0.7f : 0.0f);
      } else if (depth <= (inside[i] ? stroke.thickness + stroke.halo : stroke.halo)) {
        c = dark;
        opacity = 0.7f;
      }
      if (opacity <= 0.0f) continue;
      float under[3];
      // Blended over what is there, so later outlines lie over earlier ones.
      buffer.getpixel(px, py, under, 3);
      const Colour mixed = mix({under[0], under[1], under[2]}, c, opacity);
      buffer.setpixel(px, py, mixed.data(), 3);
    }
  }
}

std::string number(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

void caption(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const std::string& words, int size) {
  // The box spans the text plus one size, cut at the area's right edge: size 16 gives 25 rows,
  // baseline 19 rows down.
  fill(buffer, area.xbegin, area.ybegin,
       std::min(area.xend - 1, area.xbegin + text_width(words, size) + size), area.ybegin + size + size / 2,
       kBlack);
  text(buffer, area, area.xbegin + size / 2, area.ybegin + size + size / 4 - 1, words, size);
}

}  // namespace quorva
