/*
 * Prepares and runs the stereo point search. On the host it picks at most one well-textured point
 * per grid cell of the first eye's luminance, scoring pixels with box-summed structure-tensor
 * products, and builds a pyramid of 2 × 2 means for each eye. It then copies both pyramids and the
 * points to the device, runs MatchPoints once over every point, and reads back kPointOutputs
 * floats per point into PointMatch records. prepare_point_search must come before
 * match_prepared_points, and match_points chains the two. The points' distance from the edge grows
 * with the coarsest level the search starts at.
 */
#include "qc/point_matching.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "checks/kernel_catalogue.h"
#include "parallax/device_buffers.h"

namespace quorva::qc {
namespace {

using kernels::kPointLevels;

// The levels below full size the search starts from: the coarsest whose longer side keeps 160 pixels.
int coarsest_level(int width, int height) {
  // Halves while the longer side stays at least 160 pixels, the shorter stays at least four coarse
  // radii and the level count allows it. For a longer side of 1920 the halvings give 960, 480 and
  // 240, and 120 stops it, so the result is at most level 3.
  int level = 0;
  while (level + 1 < kPointLevels && (std::max(width, height) >> (level + 1)) >= 160 &&
         (std::min(width, height) >> (level + 1)) >= 4 * kernels::kCoarseRadius)
    ++level;
  return level;
}

// Level 0 and `levels` halvings, each pixel the mean of the 2 × 2 below it, one level after the other.
std::vector<float> pyramid(const std::vector<float>& plane, int width, int height, int levels,
                           kernels::PyramidPlanes& planes) {
  // Level 0 is the input copied whole, and each further level is appended after the last, so one
  // buffer holds them all and `planes` records where each one starts.
  std::vector<float> pixels(plane);
  planes.offset[0] = 0;
  planes.width[0] = width;
  planes.height[0] = height;
  for (int l = 1; l <= levels; ++l) {
    // Integer halving drops an odd last row or column: a level of 1081 rows gives 540, and the 2 ×
    // 2 means never read the dropped row.
    const int w = planes.width[l - 1] / 2;
    const int h = planes.height[l - 1] / 2;
    const long long below = planes.offset[l - 1];
    const int bw = planes.width[l - 1];
    planes.offset[l] = static_cast<long long>(pixels.size());
    planes.width[l] = w;
    planes.height[l] = h;
    // The buffer grows before any pointer into it is taken, because growing it can move it.
    pixels.resize(pixels.size() + static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const float* p = &pixels[below + static_cast<long long>(2 * y) * bw + 2 * x];
        pixels[planes.offset[l] + static_cast<long long>(y) * w + x] =
            0.25f * (p[0] + p[1] + p[bw] + p[bw + 1]);
      }
    }
  }
  return pixels;
}

}  // namespace

// The three planes' sums run side by side. Each row's sums along it go to a ring of the last rows the column
// sums need, so that a plane's output row can take the place of its input row, whose sums along it were
// taken before.
void box_sums(std::array<std::vector<float>*, 3> planes, int width, int height) {
  // With r = 3 each sum covers 7 × 7. The ring of 8 rows holds y − 4 … y + 3: the row whose sums
  // leave the column sums and the row whose sums enter them.
  constexpr int r = 3;
  constexpr int kRing = 2 * r + 2;  // rows y − r − 1 … y + r
  const auto ring_row = [&](int plane, int y) {
    return static_cast<std::size_t>(plane * kRing + y % kRing) * width;
  };
  std::vector<float> ring(static_cast<std::size_t>(3) * kRing * width);
  const auto sum_along = [&](int y) {
    for (int p = 0; p < 3; ++p) {
      const float* in = &(*planes[p])[static_cast<std::size_t>(y) * width];
      float* o = &ring[ring_row(p, y)];
      double sum = 0;
      // The sum is primed with in[0 … r − 1], and each step adds in[x + r] and drops in[x − r −
      // 1], so it covers x − r … x + r cut at the edge. With width 10 at x = 0 it covers in[0 …
      // 3].
      for (int x = 0; x < std::min(r, width); ++x) sum += in[x];
      for (int x = 0; x < width; ++x) {
        if (x + r < width) sum += in[x + r];
        if (x - r - 1 >= 0) sum -= in[x - r - 1];
        o[x] = static_cast<float>(sum);
      }
    }
  };
  // The column sums are kept in double, one accumulator per column of each plane, and are primed
  // with rows 0 … r − 1 so that row 0's window is complete after row r enters.
  std::vector<double> sums(static_cast<std::size_t>(3) * width, 0.0);
  for (int y = 0; y < std::min(r, height); ++y) {
    sum_along(y);
    for (int p = 0; p < 3; ++p) {
      for (int x = 0; x < width; ++x)
        sums[static_cast<std::size_t>(p) * width + x] += ring[ring_row(p, y) + x];
    }
  }
  // Down the columns all at once, a row at a time, so that the planes are read in memory order; each
  // column's sum still takes its rows one after the other.
  for (int y = 0; y < height; ++y) {
    // Row y + r is summed along before row y is overwritten, and it lies below y, so its input is
    // still unchanged. When height ≤ r no row enters and the primed sums already hold every row.
    if (y + r < height) sum_along(y + r);
    for (int p = 0; p < 3; ++p) {
      const float* enter = y + r < height ? &ring[ring_row(p, y + r)] : nullptr;
      const float* leave = y - r - 1 >= 0 ? &ring[ring_row(p, y - r - 1)] : nullptr;
      double* column = &sums[static_cast<std::size_t>(p) * width];
      float* o = &(*planes[p])[static_cast<std::size_t>(y) * width];
      for (int x = 0; x < width; ++x) {
        if (enter != nullptr) column[x] += enter[x];
        if (leave != nullptr) column[x] -= leave[x];
        o[x] = static_cast<float>(column[x]);
      }
    }
  }
}

int vertical_search(int width, int height) {
  // 3 % of the longer side, rounded up, and at least 16: 1920 gives 58 and 400 gives 16.
  return std::max(16, static_cast<int>(std::ceil(0.03 * std::max(width, height))));
}

std::vector<float> luminance_plane(const float* rgb, int width, int height) {
  std::vector<float> plane(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < plane.size(); ++i)
    plane[i] = 0.299f * rgb[3 * i] + 0.587f * rgb[3 * i + 1] + 0.114f * rgb[3 * i + 2];
  return plane;
}

std::vector<int> textured_points(const std::vector<float>& luminance, int width, int height, int cell,
                                 int margin) {
  const std::size_t pixels = luminance.size();
  std::vector<float> xx(pixels, 0), xy(pixels, 0), yy(pixels, 0);
  // Central differences need both neighbours, so the one-pixel border keeps zero products and adds
  // nothing to the box sums.
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      const float gx = 0.5f * (luminance[i + 1] - luminance[i - 1]);
      const float gy = 0.5f * (luminance[i + width] - luminance[i - width]);
      xx[i] = gx * gx;
      xy[i] = gx * gy;
      yy[i] = gy * gy;
    }
  }
  // After this each pixel holds the 7 × 7 sums of gx², gx·gy and gy².
  box_sums({&xx, &xy, &yy}, width, height);
  // The smaller eigenvalue of the structure tensor: texture along the direction that has least of it. A
  // gradient of a level per pixel over the neighbourhood is the least a sub-pixel match needs.
  constexpr float kLeastTexture = 49.0f;
  std::vector<int> points;
  for (int top = margin; top < height - margin; top += cell) {
    for (int left = margin; left < width - margin; left += cell) {
      // Starting at the threshold means only a value strictly above it is taken; a tie keeps the
      // first pixel in row order.
      float best = kLeastTexture;
      int bx = -1, by = -1;
      for (int y = top; y < std::min(top + cell, height - margin); ++y) {
        for (int x = left; x < std::min(left + cell, width - margin); ++x) {
          const std::size_t i = static_cast<std::size_t>(y) * width + x;
          const float mean = 0.5f * (xx[i] + yy[i]);
          const float d = 0.5f * (xx[i] - yy[i]);
          // The smaller eigenvalue of [[xx, xy], [xy, yy]]. Texture in every direction, xx = yy =
          // 100 and xy = 0, gives 100 and passes. A straight edge, xx = 200 and yy = xy = 0, gives
          // 0 and fails, because it cannot fix a position along itself.
          const float least = mean - std::sqrt(d * d + xy[i] * xy[i]);
          if (least > best) {
            best = least;
            bx = x;
            by = y;
          }
        }
      }
      // A cell with too little texture gives no point, so the number of points can be anywhere
      // from zero up to the number of cells.
      if (bx < 0) continue;
      // Points are stored as flat x, y pairs.
      points.push_back(bx);
      points.push_back(by);
    }
  }
  return points;
}

PointSearch prepare_point_search(const std::vector<float>& first, const std::vector<float>& second, int width,
                                 int height) {
  PointSearch search;
  search.coarsest = coarsest_level(width, height);
  const int margin = std::max(kernels::kFineRadius + 3, (kernels::kCoarseRadius + 2) << search.coarsest);
  // The longer side over 32, and at least 16: 1920 gives cells of 60 pixels.
  const int cell = std::max(16, std::max(width, height) / 32);
  search.points = textured_points(first, width, height, cell, margin);
  // With no points no pyramids are built, and match_prepared_points then returns true with no
  // matches.
  if (search.points.empty()) return search;
  search.levels[0] = pyramid(first, width, height, search.coarsest, search.planes[0]);
  search.levels[1] = pyramid(second, width, height, search.coarsest, search.planes[1]);
  return search;
}

bool match_prepared_points(device::Backend& backend, const PointSearch& search, int min_dx, int max_dx,
                           int max_dy, int T, std::vector<PointMatch>& matches) {
  matches.clear();
  const std::vector<int>& points = search.points;
  const int count = static_cast<int>(points.size() / 2);
  // With nothing to match the device is never touched and the result is success with an empty
  // list.
  if (count == 0) return true;

  // The plane layouts come from the prepared search; their pixel pointers are set only after the
  // device copies below.
  kernels::MatchPointsArgs a{};
  a.first = search.planes[0];
  a.second = search.planes[1];
  const std::vector<float>& levels1 = search.levels[0];
  const std::vector<float>& levels2 = search.levels[1];
  DeviceBuffers memory(backend);
  float* planes1 = memory.take<float>(levels1.size());
  float* planes2 = memory.take<float>(levels2.size());
  int* device_points = memory.take<int>(points.size());
  float* matched = memory.take<float>(static_cast<std::size_t>(count) * kernels::kPointOutputs);
  // If any allocation or any of the three copies fails, the result is false and `matches` stays
  // empty.
  if (memory.failed() || !backend.memcpy_to_device(planes1, levels1.data(), levels1.size() * sizeof(float)) ||
      !backend.memcpy_to_device(planes2, levels2.data(), levels2.size() * sizeof(float)) ||
      !backend.memcpy_to_device(device_points, points.data(), points.size() * sizeof(int))) {
    return false;
  }
  a.threads = T;
  a.first.pixels = planes1;
  a.second.pixels = planes2;
  a.coarsest = search.coarsest;
  a.points = device_points;
  a.count = count;
  a.min_dx = min_dx;
  a.max_dx = max_dx;
  a.max_dy = max_dy;
  a.matched = matched;
  std::vector<float> out(static_cast<std::size_t>(count) * kernels::kPointOutputs);
  // blocks_for(count, T) blocks of T threads; a failed launch or a failed read-back gives false.
  if (!device::launch(backend, catalogue::MatchPoints, device::blocks_for(count, T), T, a) ||
      !backend.memcpy_to_host(out.data(), matched, out.size() * sizeof(float))) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    const float* o = &out[static_cast<std::size_t>(i) * kernels::kPointOutputs];
    // Outputs 0 … 4 of each point, in order, become x2, y2, correlation, coarse and runner_up.
    // Matches keep the order of the points.
    matches.push_back({points[2 * i], points[2 * i + 1], o[0], o[1], o[2], o[3], o[4]});
  }
  return true;
}

bool match_points(device::Backend& backend, const std::vector<float>& first, const std::vector<float>& second,
                  int width, int height, int min_dx, int max_dx, int max_dy, int T,
                  std::vector<PointMatch>& matches) {
  // The temporary PointSearch lives until match_prepared_points returns.
  return match_prepared_points(backend, prepare_point_search(first, second, width, height), min_dx, max_dx,
                               max_dy, T, matches);
}

}  // namespace quorva::qc
