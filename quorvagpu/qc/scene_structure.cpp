/*
 * Reads the dense matcher's per-pixel kinds and disparities for three things. It finds runs of
 * rows beside a side edge whose median disparity lies before the screen. It collects votes from
 * occluded runs on which neighbouring surface their colour continues. It finds grid windows where
 * textured pixels or tried points failed to match. Every plane is row-major through at(), and the
 * colour image holds three interleaved floats per pixel.
 */
#include "qc/scene_structure.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "qc/mask_regions.h"

namespace quorva::qc {
namespace {

std::size_t at(int x, int y, int width) { return static_cast<std::size_t>(y) * width + x; }

// The lower median of the reliable disparities of columns [x0, x1) of a row; false with too few of them.
bool band_median(const ParallaxFindings& m, int y, int x0, int x1, double& median) {
  std::vector<float> values;
  for (int x = std::max(0, x0); x < std::min(m.width, x1); ++x)
    if (m.kinds[at(x, y, m.width)] == ParallaxPixel::kReliable)
      values.push_back(m.disparity[at(x, y, m.width)]);
  if (4 * static_cast<int>(values.size()) < x1 - x0) return false;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>((values.size() - 1) / 2);
  std::nth_element(values.begin(), middle, values.end());
  median = *middle;
  return true;
}

// Sums, over the three channels, the absolute difference between the mean colours of columns [a0,
// a1) and [b0, b1) of row y; both ranges must be non-empty.
double mean_colour_distance(const float* rgb, int width, int y, int a0, int a1, int b0, int b1) {
  double d = 0;
  for (int c = 0; c < 3; ++c) {
    double ma = 0, mb = 0;
    for (int x = a0; x < a1; ++x) ma += rgb[3 * at(x, y, width) + c];
    for (int x = b0; x < b1; ++x) mb += rgb[3 * at(x, y, width) + c];
    d += std::fabs(ma / (a1 - a0) - mb / (b1 - b0));
  }
  return d;
}

}  // namespace

std::vector<EdgeViolation> window_violations(const ParallaxFindings& m, int window, int min_disparity,
                                             double least_px) {
  std::vector<EdgeViolation> out;
  // Shorter runs are dropped: a window of 16 needs 4 rows.
  const int least_rows = std::max(3, window / 4);
  for (const bool left : {true, false}) {
    // At the left, a negative min_disparity widens the band: window 16 and min_disparity −20 give
    // 36 columns, clipped to the width.
    const int band = std::min(m.width, window + (left ? std::max(0, -min_disparity) : 0));
    const int x0 = left ? 0 : m.width - band;
    int first = -1;  // the open run of rows, gaps of up to two rows bridged
    int last = -1;
    double nearest = 0;
    // The loop runs to height, so the last open run is closed. A run closes only after a gap of
    // more than two rows: hits at rows 5, 6 and 9 form one run with box height 5, while a fourth
    // failed row, at 9, closes it at 6.
    for (int y = 0; y <= m.height; ++y) {
      double median = 0;
      if (y < m.height && band_median(m, y, x0, x0 + band, median) && median < -least_px) {
        // Keeps the most negative median, the nearest content.
        nearest = first < 0 ? median : std::min(nearest, median);
        first = first < 0 ? y : first;
        last = y;
      } else if (first >= 0 && (y == m.height || y - last > 2)) {
        if (last + 1 - first >= least_rows)
          out.push_back({left, {x0, first, band, last + 1 - first}, nearest});
        first = -1;
      }
    }
  }
  return out;
}

OcclusionOrder occlusion_order(const float* first, const ParallaxFindings& m) {
  OcclusionOrder order;
  double correct = 0, swapped = 0;
  constexpr double kMargin = 12;  // levels summed over the channels: a clearer difference is a vote
  for (int y = 0; y < m.height; ++y) {
    // Starts at 1 because a run needs the reliable pixel left of it.
    int x = 1;
    while (x < m.width) {
      if (m.kinds[at(x, y, m.width)] != ParallaxPixel::kOccluded) {
        ++x;
        continue;
      }
      int end = x;
      while (end < m.width && m.kinds[at(end, y, m.width)] == ParallaxPixel::kOccluded) ++end;
      const int length = end - x;
      // Compares up to eight pixels on each side, fewer for short runs: a run of 3 compares 3.
      const int n = std::min(length, 8);
      // Both neighbours must be reliable, and n pixels on each side must lie inside the row.
      if (length >= 2 && end + n <= m.width && x - n >= 0 &&
          m.kinds[at(x - 1, y, m.width)] == ParallaxPixel::kReliable &&
          m.kinds[at(end, y, m.width)] == ParallaxPixel::kReliable) {
        const float left = m.disparity[at(x - 1, y, m.width)];
        const float right = m.disparity[at(end, y, m.width)];
        bool sides_seen = true;
        for (int k = 1; k <= n; ++k) {
          sides_seen = sides_seen && m.kinds[at(x - k, y, m.width)] != ParallaxPixel::kOccluded &&
                       m.kinds[at(end + k - 1, y, m.width)] != ParallaxPixel::kOccluded;
        }
        // The surfaces must be at least two disparity levels apart. The side with the larger
        // disparity is taken as the farther one.
        if (sides_seen && std::fabs(left - right) >= 2) {
          const double to_left = mean_colour_distance(first, m.width, y, x, end, x - n, x);
          const double to_right = mean_colour_distance(first, m.width, y, x, end, end, end + n);
          const double to_far = left > right ? to_left : to_right;
          const double to_near = left > right ? to_right : to_left;
          // Votes are weighted by run length. A run whose two distances differ by no more than
          // kMargin neither votes nor counts among the runs.
          if (to_far + kMargin < to_near) correct += length;
          if (to_near + kMargin < to_far) swapped += length;
          if (std::fabs(to_far - to_near) > kMargin) ++order.runs;
        }
      }
      x = end;
    }
  }
  // Zero when no run voted.
  order.swapped_share = correct + swapped > 0 ? swapped / (correct + swapped) : 0;
  return order;
}

UnreliableMatching unreliable_matching(const std::vector<float>& lum, const ParallaxFindings& m,
                                       const std::vector<TriedPoint>& points, int window) {
  UnreliableMatching u;
  // Rounds up so partial windows count: width 100 and window 16 give 7 windows across.
  const int across = (m.width + window - 1) / window;
  const int down = (m.height + window - 1) / window;
  std::vector<int> textured(static_cast<std::size_t>(across) * down, 0);
  std::vector<int> unreliable(textured.size(), 0);
  long long all_textured = 0, all_unreliable = 0;
  // Two levels of change per pixel is texture a census signature sees; flat areas are unreliable by nature.
  constexpr float kTexture = 4.0f;
  // The border pixels are skipped because the gradient takes central differences in both
  // directions.
  for (int y = 1; y + 1 < m.height; ++y) {
    for (int x = 1; x + 1 < m.width; ++x) {
      const std::size_t i = at(x, y, m.width);
      const float g = std::fabs(lum[i + 1] - lum[i - 1]) + std::fabs(lum[i + m.width] - lum[i - m.width]);
      if (g < kTexture) continue;
      const std::size_t w = static_cast<std::size_t>(y / window) * across + x / window;
      ++textured[w];
      ++all_textured;
      if (m.kinds[i] == ParallaxPixel::kInterpolated) {
        ++unreliable[w];
        ++all_unreliable;
      }
    }
  }
  u.share = all_textured > 0 ? static_cast<double>(all_unreliable) / static_cast<double>(all_textured) : 0;
  std::vector<std::uint8_t> flagged(textured.size(), 0);
  // A window is flagged when at least a quarter of its area is textured and at least half of those
  // pixels were interpolated: a window of 16 needs 64 textured pixels.
  for (std::size_t w = 0; w < textured.size(); ++w)
    flagged[w] = 4 * textured[w] >= window * window && 2 * unreliable[w] >= textured[w] ? 1 : 0;
  std::vector<int> tried(textured.size(), 0);
  std::vector<int> matched(textured.size(), 0);
  std::vector<int> repeated(textured.size(), 0);
  int failed = 0;
  for (const TriedPoint& p : points) {
    const std::size_t w = static_cast<std::size_t>(p.y / window) * across + p.x / window;
    ++tried[w];
    matched[w] += p.matched ? 1 : 0;
    repeated[w] += p.repeated ? 1 : 0;
    failed += p.matched ? 0 : 1;
  }
  // The share becomes the larger of the interpolated-pixel share and the failed-point share.
  if (!points.empty())
    u.share = std::max(u.share, static_cast<double>(failed) / static_cast<double>(points.size()));
  std::vector<std::uint8_t> ambiguous(tried.size(), 0);
  for (std::size_t w = 0; w < tried.size(); ++w) {
    // A window whose tried points all failed is flagged too. A window is ambiguous only when every
    // tried point in it found a repeated match.
    flagged[w] |= tried[w] > 0 && matched[w] == 0 ? 1 : 0;
    ambiguous[w] = repeated[w] > 0 && repeated[w] == tried[w] ? 1 : 0;
  }
  const auto in_pixels = [&](const std::vector<std::uint8_t>& grid) {
    std::vector<QcRegion> out;
    for (const MaskRegion& r : connected_regions(grid, across, down)) {
      // Converts grid boxes to pixels, clipping the last windows to the image: width 100, window
      // 16 and a box at column 6 of width 1 give x 96 and width 4.
      const int x = r.box.x * window;
      const int y = r.box.y * window;
      out.push_back(
          {x, y, std::min(r.box.width * window, m.width - x), std::min(r.box.height * window, m.height - y)});
    }
    return out;
  };
  u.regions = in_pixels(flagged);
  u.ambiguous = in_pixels(ambiguous);
  return u;
}

}  // namespace quorva::qc
