/*
 * Fits the second eye's geometry to the points once, then evaluates its vertical offset at each
 * window's centre, overwriting flag and offset where it reaches two rows.
 */
#include "parallax/vertical_beyond_search.h"

#include <algorithm>
#include <cmath>

#include "qc/point_measures.h"

namespace quorva {

void flag_vertical_beyond_search(const std::vector<qc::PointMatch>& points, int width, int height, int window,
                                 std::vector<std::uint8_t>& flags, std::vector<int>& offsets) {
  std::vector<bool> consistent;
  const QcGeometry g = qc::measure_geometry(points, width, height, consistent);
  // Without a fit every window keeps its earlier finding.
  if (!g.measured) return;
  const int across = (width + window - 1) / window;
  for (std::size_t w = 0; w < flags.size(); ++w) {
    const int x0 = static_cast<int>(w % across) * window;
    const int y0 = static_cast<int>(w / across) * window;
    // The clipped window's centre: window 32, width 70 gives last column 64–69, centre 66.5.
    const double cx = 0.5 * (x0 + std::min(width, x0 + window) - 1);
    const double cy = 0.5 * (y0 + std::min(height, y0 + window) - 1);
    const double dy = qc::vertical_offset_at(g, width, height, cx, cy);
    if (std::fabs(dy) < 2) continue;  // where the fit moves it less, the row search's own finding stands
    flags[w] = 1;
    // Half rows round away from zero: −2.5 gives −3.
    offsets[w] = static_cast<int>(std::lround(dy));
  }
}

}  // namespace quorva
