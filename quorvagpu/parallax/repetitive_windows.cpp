/*
 * Counts, per window, the points tried and those found with a runner-up as good, marks windows
 * where every tried point was such, then keeps only marked windows in connected groups of three or
 * more.
 */
#include "parallax/repetitive_windows.h"

#include "qc/mask_regions.h"

namespace quorva {

std::vector<std::uint8_t> repetitive_windows(const std::vector<qc::PointMatch>& points, int width, int height,
                                             int window) {
  const int across = (width + window - 1) / window;
  const int down = (height + window - 1) / window;
  std::vector<int> tried(static_cast<std::size_t>(across) * down, 0);
  std::vector<int> repeated(tried.size(), 0);
  for (const qc::PointMatch& p : points) {
    // The window holding the point's first-eye position: with window 32, (x1, y1) = (70, 40) is
    // row 1, column 2.
    const std::size_t w = static_cast<std::size_t>(p.y1 / window) * across + p.x1 / window;
    ++tried[w];
    repeated[w] += p.found() && !p.distinct() ? 1 : 0;
  }
  std::vector<std::uint8_t> all_repeated(tried.size(), 0);
  // A window where no point was tried stays 0.
  for (std::size_t w = 0; w < tried.size(); ++w) all_repeated[w] = tried[w] > 0 && repeated[w] == tried[w];
  std::vector<std::uint8_t> flags(tried.size(), 0);
  for (const qc::MaskRegion& r : qc::connected_regions(all_repeated, across, down)) {
    // Regions join diagonally too, so three corner-touching windows count.
    if (r.pixels.size() < 3) continue;
    for (int w : r.pixels) flags[w] = 1;
  }
  return flags;
}

}  // namespace quorva
