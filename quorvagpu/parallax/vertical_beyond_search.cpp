#include "parallax/vertical_beyond_search.h"

#include <algorithm>
#include <cmath>

#include "qc/point_matching.h"
#include "qc/point_measures.h"

namespace quorva {

bool flag_vertical_beyond_search(device::Backend& backend, const float* image0, const float* image1,
                                 int width, int height, int min_disparity, int max_disparity, int window,
                                 int T, std::vector<std::uint8_t>& flags, std::vector<int>& offsets) {
  const std::vector<float> first = qc::luminance_plane(image0, width, height);
  const std::vector<float> second = qc::luminance_plane(image1, width, height);
  std::vector<qc::PointMatch> points;
  if (!qc::match_points(backend, first, second, width, height, min_disparity, max_disparity,
                        qc::vertical_search(width, height), T, points)) {
    return false;
  }
  std::vector<bool> consistent;
  const QcGeometry g = qc::measure_geometry(points, width, height, consistent);
  if (!g.measured) return true;
  const int across = (width + window - 1) / window;
  for (std::size_t w = 0; w < flags.size(); ++w) {
    const int x0 = static_cast<int>(w % across) * window;
    const int y0 = static_cast<int>(w / across) * window;
    const double cx = 0.5 * (x0 + std::min(width, x0 + window) - 1);
    const double cy = 0.5 * (y0 + std::min(height, y0 + window) - 1);
    const double dy = qc::vertical_offset_at(g, width, height, cx, cy);
    if (std::fabs(dy) < 2) continue;  // where the fit moves it less, the row search's own finding stands
    flags[w] = 1;
    offsets[w] = static_cast<int>(std::lround(dy));
  }
  return true;
}

}  // namespace quorva
