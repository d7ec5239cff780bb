/*
 * Draws the map's parallax view and its legend. parallax_colour maps a disparity onto a scale that
 * blends from grey at zero to the comfort limits, then beyond them towards the ends of the search.
 * draw_parallax_view paints every pixel with it, hatches interpolated pixels and outlines flagged
 * windows. draw_parallax_legend lowers its text size until the widest line fits, then draws the
 * title, a bar built from the same colour function with ticks at the limits, non-overlapping
 * labels, and lines whose swatches match the view's drawing. parallax_spread supplies the legend's
 * percentiles and beyond-comfort share from reliable pixels only.
 */
#include "report/parallax_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "quorvagpu/visual_angle.h"

namespace quorva {
namespace {

constexpr Colour kScreenPlane{0.55f, 0.55f, 0.55f};
constexpr Colour kNearLimit{0.15f, 0.4f, 1.0f};
constexpr Colour kFarLimit{0.2f, 0.8f, 0.3f};
constexpr Colour kBeyondNear{0.85f, 0.3f, 1.0f};
constexpr Colour kNearest{1.0f, 0.1f, 0.45f};
constexpr Colour kBeyondFar{1.0f, 0.75f, 0.1f};
constexpr Colour kFarthest{0.95f, 0.15f, 0.05f};

// Unreliable pixels keep their interpolated disparity's colour on every other pair of diagonals.
Colour hatched(const Colour& c, int x, int y) {
  // (x + y) / 2 groups the diagonals in pairs, and the modulo alternates those pairs: x + y of 0
  // or 1 is darkened to 40%, 2 or 3 is kept, 4 or 5 darkened again.
  if ((x + y) / 2 % 2 != 0) return c;
  return {0.4f * c[0], 0.4f * c[1], 0.4f * c[2]};
}

// A number with `decimals` digits after the point, and its sign when `sign` (also for positive numbers).
std::string fixed(double value, int decimals, bool sign = false) {
  char words[32];
  // The precision comes from `decimals` through ".*"; snprintf truncates anything longer than 31
  // characters rather than writing past the buffer.
  std::snprintf(words, sizeof words, sign ? "%+.*f" : "%.*f", decimals, value);
  return words;
}

std::string share(double fraction) { return fixed(100 * fraction, 1) + "%"; }

std::string windows_text(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " window" : " windows");
}

// What a line of the legend shows before its words.
enum class Swatch { kNone, kInterpolated, kOccluded, kExcessive, kVertical };

struct LegendLine {
  std::string words;
  Swatch swatch = Swatch::kNone;
};

// A square of the size of the text, ending at `baseline`: a patch drawn as the view draws such pixels, or
// an outline in the colour of such windows.
void draw_swatch(OIIO::ImageBuf& buffer, int x, int baseline, int size, Swatch swatch) {
  // The square's top row is baseline − size + 1, so its bottom row is the baseline itself.
  const PixelRect square{x, baseline - size + 1, size, size};
  switch (swatch) {
    case Swatch::kNone:
      return;
    case Swatch::kInterpolated:
      for (int v = square.y; v < square.y + size; ++v) {
        // The far-limit green serves as the sample colour, hatched pixel by pixel with buffer
        // coordinates.
        for (int u = x; u < x + size; ++u) fill(buffer, u, v, u, v, hatched(kFarLimit, u, v));
      }
      return;
    case Swatch::kOccluded:  // framed in grey, as it would not show on the legend's black
      fill(buffer, x, square.y, x + size - 1, baseline, {0.5f, 0.5f, 0.5f});
      fill(buffer, x + 1, square.y + 1, x + size - 2, baseline - 1, kOccludedColour);
      return;
    case Swatch::kExcessive:
      outline(buffer, square, kExcessiveOutline);
      return;
    case Swatch::kVertical:
      outline(buffer, square, kVerticalOutline);
      return;
  }
}

// The scale bar: column i shows the disparity min + (max − min) · i / (width − 1).
struct ScaleBar {
  int x = 0;
  int width = 0;
  float min = 0;
  float max = 0;
  // Needs a width of at least 2; the legend keeps it so. With min −40, max 40 and width 81, column
  // 20 shows −40 + 80 · 20 / 80 = −20.
  float at(int i) const { return min + (max - min) * static_cast<float>(i) / static_cast<float>(width - 1); }
  int column(float disparity) const {
    // The inverse of at, rounded to the nearest column: with the bar above, disparity 0 lands at x
    // + 40.
    return x + static_cast<int>(std::lround((disparity - min) / (max - min) * static_cast<float>(width - 1)));
  }
};

// Labels under the scale, each centred on its value; one that would run into the label before it is left
// out.
void scale_labels(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const ScaleBar& bar, int baseline,
                  const std::vector<std::pair<float, std::string>>& labels, int size) {
  // free_from is the first column a new label may start at; it moves past each drawn label plus
  // half a text size of gap.
  int free_from = area.xbegin;
  for (const auto& [value, words] : labels) {
    const int width = text_width(words, size);
    const int x =
        std::clamp(bar.column(value) - width / 2, area.xbegin, std::max(area.xbegin, area.xend - width));
    // Labels are taken in the given order from left to right, so an overlapping label is skipped
    // rather than moving the one before it.
    if (x < free_from) continue;
    text(buffer, area, x, baseline, words, size);
    free_from = x + width + size / 2;
  }
}

}  // namespace

ParallaxSpread parallax_spread(const ParallaxFindings& f, float comfort) {
  std::vector<float> reliable;
  // The scan is bounded by both vectors, so vectors of unequal length only shorten it.
  for (std::size_t i = 0; i < f.kinds.size() && i < f.disparity.size(); ++i) {
    if (f.kinds[i] == ParallaxPixel::kReliable) reliable.push_back(f.disparity[i]);
  }
  ParallaxSpread spread;
  // With no reliable pixel, `any` stays false and every figure stays zero.
  if (reliable.empty()) return spread;
  spread.any = true;
  const auto beyond =
      std::count_if(reliable.begin(), reliable.end(), [comfort](float d) { return std::fabs(d) > comfort; });
  spread.beyond_share = static_cast<double>(beyond) / static_cast<double>(reliable.size());
  const auto percentile = [&reliable](std::size_t percent) {
    // The index is (n − 1) · percent / 100 in integers: for 101 values, index 2 for 2%, 50 for the
    // median, 98 for 98%. nth_element reorders the vector on each call, and each call needs only
    // its own element in place.
    const auto at = reliable.begin() + static_cast<std::ptrdiff_t>((reliable.size() - 1) * percent / 100);
    std::nth_element(reliable.begin(), at, reliable.end());
    return *at;
  };
  spread.low = percentile(2);
  spread.median = percentile(50);
  spread.high = percentile(98);
  return spread;
}

Colour parallax_colour(float d, const ParallaxSettings& s) {
  const float comfort = s.comfort;
  // Beyond the near limit the colour runs from kBeyondNear to kNearest across the room between the
  // limit and the search's minimum. The room is at least 1 pixel. With comfort 10 and min −40, the
  // room is 30, so a disparity of −25 lies halfway.
  if (d < -comfort) {
    const float room = std::max(-static_cast<float>(s.min_disparity) - comfort, 1.0f);
    return mix(kBeyondNear, kNearest, std::min((-d - comfort) / room, 1.0f));
  }
  if (d > comfort) {
    const float room = std::max(static_cast<float>(s.max_disparity) - comfort, 1.0f);
    return mix(kBeyondFar, kFarthest, std::min((d - comfort) / room, 1.0f));
  }
  // Within the limits, grey blends towards blue or green by d / comfort, reaching the limit colour
  // at ±comfort.
  return d < 0 ? mix(kScreenPlane, kNearLimit, -d / comfort) : mix(kScreenPlane, kFarLimit, d / comfort);
}

void draw_parallax_view(OIIO::ImageBuf& buffer, const OIIO::ROI& view, const ParallaxReport& parallax,
                        int size) {
  const ParallaxFindings& f = parallax.findings;
  // Only the overlap of the findings' size and the view is drawn; i indexes the findings by their
  // own width.
  for (int y = 0; y < std::min(f.height, view.height()); ++y) {
    for (int x = 0; x < std::min(f.width, view.width()); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * f.width + x;
      // Occluded pixels keep the dark occluded colour; interpolated ones are coloured by their
      // interpolated disparity and then hatched.
      Colour c = kOccludedColour;
      if (f.kinds[i] != ParallaxPixel::kOccluded) c = parallax_colour(f.disparity[i], parallax.settings);
      if (f.kinds[i] == ParallaxPixel::kInterpolated) c = hatched(c, x, y);
      buffer.setpixel(view.xbegin + x, view.ybegin + y, c.data(), 3);
    }
  }
  for (const ParallaxWindow& w : f.excessive) {
    outline(buffer, {view.xbegin + w.x, view.ybegin + w.y, w.width, w.height}, kExcessiveOutline);
  }
  for (const ParallaxWindow& w : f.vertical) {
    const PixelRect r{view.xbegin + w.x, view.ybegin + w.y, w.width, w.height};
    outline(buffer, r, kVerticalOutline);
    // The offset, where the window has room for it.
    const std::string offset = fixed(w.vertical_offset, 0, true);
    // The label's size is at most half the window's height. It is drawn only when that size is at
    // least 7 and its width plus one text size fits within a 2-pixel margin on each side.
    const int label = std::min(size, r.height / 2);
    if (label >= 7 && text_width(offset, label) + label <= r.width - 4) {
      caption(buffer, OIIO::ROI(r.x + 2, r.x + r.width - 2, r.y + 2, r.y + r.height - 2), offset, label);
    }
  }
  // The caption is drawn last, so it lies over the pixels and outlines.
  caption(buffer, view, "parallax", size);
}

void draw_parallax_legend(OIIO::ImageBuf& buffer, const OIIO::ROI& area, const ParallaxReport& parallax,
                          int size) {
  const ParallaxFindings& f = parallax.findings;
  const ParallaxSettings& s = parallax.settings;
  const double distance = parallax.viewing_distance_pixels;
  // Degrees are computed from whole pixels, so the percentiles' degrees come from their truncated
  // values.
  const auto degrees = [distance](int pixels) { return fixed(parallax_degrees(pixels, distance), 2, true); };
  const std::string title = "parallax: how far the second eye sees a point to the right, pixels";
  const ParallaxSpread spread = parallax_spread(f, s.comfort);
  const std::string range =
      spread.any
          ? "most of the picture (2nd to 98th percentile): " + fixed(spread.low, 0, true) + " to " +
                fixed(spread.high, 0, true) + " px (" + degrees(static_cast<int>(spread.low)) + "° to " +
                degrees(static_cast<int>(spread.high)) + "°), median " + fixed(spread.median, 0, true)
          : "no point matched reliably";
  const std::vector<LegendLine> lines{
      {"below 0 nearer than the screen, above 0 farther"},
      {"comfortable within ±" + number(parallax.comfort_degrees) + "° (±" + fixed(s.comfort, 1) + " px)"},
      {range},
      {"beyond the comfortable range: " + share(spread.beyond_share) + " of the matched points"},
      {"matching unreliable here: " + share(f.interpolated_share), Swatch::kInterpolated},
      {"seen by the first eye only: " + share(f.occluded_share), Swatch::kOccluded},
      {"excessive parallax: " + windows_text(f.excessive.size()), Swatch::kExcessive},
      {"vertical misalignment: " + windows_text(f.vertical.size()), Swatch::kVertical}};
  // A line's width counts two text sizes for the swatch before its words, and the total adds two
  // more for the margins. The loop below lowers the text size one step at a time, stopping at 7,
  // until this width fits the area less 8 pixels.
  const auto widest = [&](int text_size) {
    int width = text_width(title, text_size);
    for (const LegendLine& l : lines) width = std::max(width, 2 * text_size + text_width(l.words, text_size));
    return width + 2 * text_size;
  };
  while (size > 7 && widest(size) > area.width() - 8) --size;
  // The whole area is cleared to black first, which is why the occluded swatch needs its grey
  // frame.
  fill(buffer, area.xbegin, area.ybegin, area.xend - 1, area.yend - 1, kBlack);

  // Lines are one and a half text sizes apart, and y is always a baseline.
  const int line = size + size / 2;
  const int x = area.xbegin + size;
  int y = area.ybegin + line;
  text(buffer, area, x, y, title, size);

  // The scale, the nearest disparity searched on the left, with the comfortable limits as white ticks.
  y += size / 2;
  // The bar is at most 24 text sizes wide and no wider than the area less its margins, but at
  // least 2 columns wide, as ScaleBar::at needs.
  const ScaleBar bar{x, std::max(2, std::min(area.width() - 2 * size, 24 * size)),
                     static_cast<float>(s.min_disparity), static_cast<float>(s.max_disparity)};
  for (int i = 0; i < bar.width; ++i) {
    fill(buffer, bar.x + i, y, bar.x + i, y + size - 1, parallax_colour(bar.at(i), s));
  }
  // A limit at or outside the ends of the search gets no tick.
  for (const float limit : {-s.comfort, s.comfort}) {
    if (limit <= bar.min || limit >= bar.max) continue;
    const int tick = bar.column(limit);
    // Each tick is two columns wide and reaches three pixels above and below the bar.
    fill(buffer, tick - 1, y - 3, tick, y + size + 2, kWhite);
  }
  y += size + line;
  // The labels are given in rising order, as scale_labels needs for skipping overlaps. The minimum
  // is written with to_string, so without a plus sign; the maximum is written with one.
  scale_labels(buffer, area, bar, y,
               {{bar.min, std::to_string(s.min_disparity)},
                {-s.comfort, fixed(-s.comfort, 1)},
                {0.0f, "0"},
                {s.comfort, fixed(s.comfort, 1, true)},
                {bar.max, fixed(s.max_disparity, 0, true)}},
               size);

  y += line / 2;
  for (const LegendLine& l : lines) {
    y += line;
    draw_swatch(buffer, x, y, size, l.swatch);
    // Lines with a swatch start their words one and a half text sizes to the right to leave room
    // for it.
    text(buffer, area, l.swatch == Swatch::kNone ? x : x + size + size / 2, y, l.words, size);
  }
}

}  // namespace quorva
