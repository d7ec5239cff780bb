/*
 * Turns matched points into the QC measures. measure_geometry robustly fits the vertical parallax
 * of the distinct points and marks the points that agree in `consistent`. measure_parallax,
 * measure_colour and measure_sharpness read only the points marked there, so measure_geometry runs
 * first and its `consistent` is passed on. When the geometry fit fails, no point is marked, so
 * parallax and sharpness stay unmeasured. measure_colour's brightness ratio is the divisor that
 * measure_sharpness needs.
 */
#include "qc/point_measures.h"

#include <algorithm>
#include <cmath>

#include "kernels/point_match_kernels.h"
#include "qc/robust_fit.h"
#include "quorvagpu/visual_angle.h"

namespace quorva::qc {
namespace {

constexpr int kBlockRadius = kernels::kFineRadius;

// The centre between pixel centres: size 1920 gives 959.5.
double centre(int size) { return 0.5 * (size - 1); }

// The p-th percentile (0–100) of sorted values, interpolated between neighbours.
double percentile(const std::vector<double>& sorted, double p) {
  // Needs at least one value. With five values, p = 50 gives index 2 exactly, and p = 98 gives
  // 3.92, which is sorted[3] plus 0.92 of the step to sorted[4].
  const double at = p / 100.0 * static_cast<double>(sorted.size() - 1);
  const std::size_t low = static_cast<std::size_t>(at);
  const std::size_t high = std::min(low + 1, sorted.size() - 1);
  return sorted[low] + (at - static_cast<double>(low)) * (sorted[high] - sorted[low]);
}

struct BlockMeans {
  double first[3];
  double second[3];
};

// The mean colours of the neighbourhoods of a point in both eyes (the second eye's sampled between pixels
// where the match lies); false when one leaves the image or holds a clipped sample, whose colour says
// nothing of a gain.
bool block_means(const float* first, const float* second, int width, int height, const PointMatch& p,
                 BlockMeans& m) {
  // The block is the fine matching radius around the point.
  const int r = kBlockRadius;
  const float fx = std::floor(p.x2);
  const float fy = std::floor(p.y2);
  const int x0 = static_cast<int>(fx);
  const int y0 = static_cast<int>(fy);
  if (p.x1 - r < 0 || p.y1 - r < 0 || p.x1 + r >= width || p.y1 + r >= height) return false;
  // The second eye needs one more pixel to the right and below, because bilinear sampling reads x0
  // + 1 and y0 + 1.
  if (x0 - r < 0 || y0 - r < 0 || x0 + r + 1 >= width || y0 + r + 1 >= height) return false;
  const float ax = p.x2 - fx;
  const float ay = p.y2 - fy;
  const auto clipped = [](const float* px) {
    for (int c = 0; c < 3; ++c)
      if (px[c] >= 254.5f || px[c] <= 0.5f) return true;
    return false;
  };
  for (int c = 0; c < 3; ++c) m.first[c] = m.second[c] = 0;
  for (int v = -r; v <= r; ++v) {
    for (int u = -r; u <= r; ++u) {
      const float* a = first + 3 * (static_cast<std::size_t>(p.y1 + v) * width + p.x1 + u);
      const float* b00 = second + 3 * (static_cast<std::size_t>(y0 + v) * width + x0 + u);
      const float* b01 = b00 + 3;
      const float* b10 = b00 + 3 * static_cast<std::size_t>(width);
      const float* b11 = b10 + 3;
      if (clipped(a) || clipped(b00) || clipped(b01) || clipped(b10) || clipped(b11)) return false;
      for (int c = 0; c < 3; ++c) {
        m.first[c] += a[c];
        // Bilinear weights: x2 = 10.25 gives x0 = 10 and ax = 0.25, so 0.75 of column 10 and 0.25
        // of column 11.
        m.second[c] += (1 - ay) * ((1 - ax) * b00[c] + ax * b01[c]) + ay * ((1 - ax) * b10[c] + ax * b11[c]);
      }
    }
  }
  // The sums are divided by the (2r + 1)² samples of the block.
  const double n = (2 * r + 1) * (2 * r + 1);
  for (int c = 0; c < 3; ++c) {
    m.first[c] /= n;
    m.second[c] /= n;
  }
  return true;
}

// Same weights as luminance_plane, taken on the block means in double.
double luma(const double* rgb) { return 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]; }

// Energy of what a 3 × 3 mean removes, over the neighbourhood of (x, y) one pixel inside the block.
double fine_detail(const std::vector<float>& plane, int width, int x, int y) {
  double energy = 0;
  // The neighbourhood is one pixel smaller than the block so that each 3 × 3 mean still lies
  // inside the block; measure_sharpness checks the block's bounds only.
  const int r = kBlockRadius - 1;
  for (int v = -r; v <= r; ++v) {
    for (int u = -r; u <= r; ++u) {
      const std::size_t i = static_cast<std::size_t>(y + v) * width + x + u;
      float mean = 0;
      for (int b = -1; b <= 1; ++b)
        for (int a = -1; a <= 1; ++a) mean += plane[i + static_cast<std::ptrdiff_t>(b) * width + a];
      // The mean includes the centre pixel, so a flat area gives zero energy.
      const double d = plane[i] - mean / 9.0f;
      energy += d * d;
    }
  }
  return energy;
}

}  // namespace

QcGeometry measure_geometry(const std::vector<PointMatch>& points, int width, int height,
                            std::vector<bool>& consistent) {
  QcGeometry g;
  consistent.assign(points.size(), false);
  std::vector<Observation> obs;
  std::vector<std::size_t> index;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const PointMatch& p = points[i];
    // Only distinct points enter the fit; every other point stays unmarked.
    if (!p.distinct()) continue;
    // Regressors 1, x and y about the centre predict y2 − y1, so the coefficients are a, b and c
    // in that order.
    obs.push_back({{1.0, p.x1 - centre(width), p.y1 - centre(height)}, static_cast<double>(p.y2) - p.y1});
    index.push_back(i);
  }
  // A quarter of a pixel is within the sub-pixel matching's own noise on real images.
  const RobustFit fit = fit_robustly(obs, 3, 0.25);
  // Fewer than a dozen agreeing points, or fewer than a third of them, is no geometry to correct by.
  if (!fit.ok || fit.inliers < 12 || 3 * fit.inliers < static_cast<int>(obs.size())) return g;
  for (std::size_t k = 0; k < obs.size(); ++k) consistent[index[k]] = fit.inlier[k];
  const double a = fit.coefficients[0];
  const double b = fit.coefficients[1];
  const double c = fit.coefficients[2];
  g.measured = true;
  g.vertical_offset_px = a;
  // The angle and scale come back out of b = −s·sin t and 1 + c = s·cos t: b = −0.01 and c = 0
  // give about 0.573 degrees and scale about 1.00005.
  g.rotation_deg = std::atan2(-b, 1 + c) / kRadiansPerDegree;
  g.scale = std::hypot(b, 1 + c);
  g.residual_px = fit.rms;
  return g;
}

double vertical_offset_at(const QcGeometry& g, int width, int height, double x, double y) {
  const double t = g.rotation_deg * kRadiansPerDegree;
  // b and c are rebuilt from the stored angle and scale, so the result reproduces the fit; at the
  // image centre it is the offset a alone.
  const double b = -g.scale * std::sin(t);
  const double c = g.scale * std::cos(t) - 1;
  return g.vertical_offset_px + b * (x - centre(width)) + c * (y - centre(height));
}

QcParallax measure_parallax(const std::vector<PointMatch>& points, const std::vector<bool>& consistent,
                            double distance) {
  QcParallax p;
  std::vector<double> dx;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (consistent[i]) dx.push_back(static_cast<double>(points[i].x2) - points[i].x1);
  if (dx.empty()) return p;
  std::sort(dx.begin(), dx.end());
  p.measured = true;
  p.p2_px = percentile(dx, 2);
  p.p50_px = percentile(dx, 50);
  p.p98_px = percentile(dx, 98);
  p.p2_deg = parallax_degrees(p.p2_px, distance);
  p.p50_deg = parallax_degrees(p.p50_px, distance);
  p.p98_deg = parallax_degrees(p.p98_px, distance);
  // The shift is minus the middle of the 2 % and 98 % values: −20 and 40 give −10, which moves the
  // range to −30 … 30.
  p.convergence_shift_px = -0.5 * (p.p2_px + p.p98_px);
  return p;
}

QcColour measure_colour(const float* first, const float* second, int width, int height,
                        const std::vector<PointMatch>& points, const std::vector<bool>& consistent) {
  QcColour colour;
  std::vector<BlockMeans> blocks;
  for (std::size_t i = 0; i < points.size(); ++i) {
    BlockMeans m;
    // Only consistent points whose blocks fit inside both images without clipped samples count.
    if (consistent[i] && block_means(first, second, width, height, points[i], m)) blocks.push_back(m);
  }
  std::vector<Observation> brightness;
  brightness.reserve(blocks.size());
  // One regressor and no intercept: second luma = ratio × first luma.
  for (const BlockMeans& m : blocks) brightness.push_back({{luma(m.first)}, luma(m.second)});
  // A level of 0–255 is the noise of one mean colour.
  const RobustFit ratio = fit_robustly(brightness, 1, 1.0);
  // If the brightness fit fails, the colour is returned unmeasured.
  if (!ratio.ok) return colour;
  for (int c = 0; c < 3; ++c) {
    std::vector<Observation> obs;
    double sum = 0, squares = 0;
    for (const BlockMeans& m : blocks) {
      // Regressors first and 1 make coefficient 0 the gain and coefficient 1 the offset.
      obs.push_back({{m.first[c], 1.0}, m.second[c]});
      sum += m.first[c];
      squares += m.first[c] * m.first[c];
    }
    const double n = static_cast<double>(blocks.size());
    // The population standard deviation of the first eye's block means in this channel.
    const double spread = std::sqrt(std::max(0.0, squares / n - (sum / n) * (sum / n)));
    colour.first_mean[c] = sum / n;
    // Colours of too narrow a range cannot tell a gain from an offset: then the gain alone.
    const bool both = spread >= 8.0;
    const RobustFit fit = fit_robustly(obs, both ? 2 : 1, 1.0);
    if (!fit.ok) return colour;
    colour.gain[c] = fit.coefficients[0];
    colour.offset[c] = both ? fit.coefficients[1] : 0.0;
  }
  colour.measured = true;
  colour.brightness_ratio = ratio.coefficients[0];
  return colour;
}

bool measure_sharpness(const std::vector<float>& first, const std::vector<float>& second, int width,
                       int height, const std::vector<PointMatch>& points, const std::vector<bool>& consistent,
                       double brightness_ratio, double& ratio) {
  std::vector<double> ratios;
  const int r = kBlockRadius;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (!consistent[i]) continue;
    const PointMatch& p = points[i];
    // The second eye's position is rounded to the nearest pixel rather than interpolated.
    const int x2 = static_cast<int>(std::lround(p.x2));
    const int y2 = static_cast<int>(std::lround(p.y2));
    if (p.x1 - r < 0 || p.y1 - r < 0 || p.x1 + r >= width || p.y1 + r >= height) continue;
    if (x2 - r < 0 || y2 - r < 0 || x2 + r >= width || y2 + r >= height) continue;
    const double e1 = fine_detail(first, width, p.x1, p.y1);
    const double e2 = fine_detail(second, width, x2, y2);
    // A flat first-eye block gives no ratio, because the ratio would divide by zero.
    if (e1 > 0) ratios.push_back(e2 / e1);
  }
  // The test `!(x > 0)` also rejects a not-a-number brightness ratio.
  if (ratios.empty() || !(brightness_ratio > 0)) return false;
  auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  // For an even count this takes the upper of the middle two: with 4 ratios it takes index 2.
  std::nth_element(ratios.begin(), middle, ratios.end());
  // Detail energy scales with the square of gain: a second eye twice as bright has 4 times the
  // energy, so a raw ratio of 4 becomes 1.
  ratio = *middle / (brightness_ratio * brightness_ratio);
  return true;
}

}  // namespace quorva::qc
