// Matching well-textured points of the first eye in the second, in two dimensions and to a fraction of a
// pixel, for the stereo QC's measures: one element per point. Images are luminance pyramids (level 0 the
// full image, each further level half as wide and high, a 2 × 2 mean), held one level after the other.
//
// `MatchPoints`: searches the coarsest level over the whole horizontal range and ±`max_dy` rows (scaled to
// the level) by the normalised cross-correlation of (2·kCoarseRadius + 1)² patches, keeps the best and the
// best that is more than two pixels away (the runner-up, which a repetitive or flat area makes nearly as
// good), follows the best down the levels within ±1 pixel, and refines it at level 0 by Lucas–Kanade steps on
// normalised (2·kFineRadius + 1)² patches. Writes x_second, y_second, the correlation at level 0, and the
// coarse level's best correlation and runner-up (the best more than two pixels of that level away);
// x_second is not-a-number when no candidate had texture or the refinement strayed. Positions are pixel
// centres of level 0.
#pragma once

#include <cmath>

#include "kernels/kernel_support.h"

namespace quorva::kernels {

constexpr int kPointLevels = 6;
constexpr int kCoarseRadius = 3;
constexpr int kFineRadius = 7;
constexpr int kPointOutputs = 5;  // x_second, y_second, correlation, coarse best, coarse runner-up

struct PyramidPlanes {
  const float* pixels;
  long long offset[kPointLevels];  // of each level's first pixel
  int width[kPointLevels];
  int height[kPointLevels];
};

struct MatchPointsArgs {
  int threads;
  PyramidPlanes first;
  PyramidPlanes second;
  int coarsest;       // the level the search starts at
  const int* points;  // x, y of each point at level 0
  int count;
  int min_dx;  // horizontal search at level 0, x_second − x_first
  int max_dx;
  int max_dy;      // vertical search at level 0, each way
  float* matched;  // kPointOutputs floats per point
};

QUORVA_KERNEL_BODY float plane_at(const PyramidPlanes& p, int level, int x, int y) {
  return p.pixels[p.offset[level] + static_cast<long long>(y) * p.width[level] + x];
}

// Bilinear sample at a position of level 0 (at least 2 × 2 pixels), the edge pixels repeated beyond it.
QUORVA_KERNEL_BODY float plane_sample(const PyramidPlanes& p, float x, float y) {
  const int w = p.width[0];
  const int h = p.height[0];
  const auto last_column = static_cast<float>(w - 1);
  const auto last_row = static_cast<float>(h - 1);
  x = x < 0 ? 0 : (x > last_column ? last_column : x);
  y = y < 0 ? 0 : (y > last_row ? last_row : y);
  const int x0 = static_cast<int>(x) < w - 1 ? static_cast<int>(x) : w - 2;
  const int y0 = static_cast<int>(y) < h - 1 ? static_cast<int>(y) : h - 2;
  const float fx = x - static_cast<float>(x0);
  const float fy = y - static_cast<float>(y0);
  const float top = plane_at(p, 0, x0, y0) * (1 - fx) + plane_at(p, 0, x0 + 1, y0) * fx;
  const float bottom = plane_at(p, 0, x0, y0 + 1) * (1 - fx) + plane_at(p, 0, x0 + 1, y0 + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}

// Normalised cross-correlation of the patches around (x1, y1) in the first eye and (x2, y2) in the second
// at one level; −2 when a patch leaves the image or has no texture.
QUORVA_KERNEL_BODY float patch_correlation(const MatchPointsArgs& a, int level, int x1, int y1, int x2,
                                           int y2, int r) {
  const int w = a.first.width[level];
  const int h = a.first.height[level];
  if (x1 - r < 0 || y1 - r < 0 || x1 + r >= w || y1 + r >= h) return -2;
  if (x2 - r < 0 || y2 - r < 0 || x2 + r >= w || y2 + r >= h) return -2;
  float s1 = 0, s2 = 0, s11 = 0, s22 = 0, s12 = 0;
  for (int v = -r; v <= r; ++v) {
    for (int u = -r; u <= r; ++u) {
      const float p = plane_at(a.first, level, x1 + u, y1 + v);
      const float q = plane_at(a.second, level, x2 + u, y2 + v);
      s1 += p;
      s2 += q;
      s11 += p * p;
      s22 += q * q;
      s12 += p * q;
    }
  }
  const float n = static_cast<float>((2 * r + 1) * (2 * r + 1));
  const float v1 = s11 - s1 * s1 / n;
  const float v2 = s22 - s2 * s2 / n;
  if (v1 < n * 0.25f || v2 < n * 0.25f) return -2;  // under half a level of deviation: no texture
  return (s12 - s1 * s2 / n) / std::sqrt(v1 * v2);
}

// The best correlation of the point within ±1 pixel of (x2, y2) at `level`; moves (x2, y2) there.
QUORVA_KERNEL_BODY float follow_down(const MatchPointsArgs& a, int level, int x1, int y1, int* x2, int* y2) {
  float best = -2;
  int bx = *x2, by = *y2;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const float c = patch_correlation(a, level, x1, y1, *x2 + dx, *y2 + dy, kCoarseRadius + 1);
      if (c > best) {
        best = c;
        bx = *x2 + dx;
        by = *y2 + dy;
      }
    }
  }
  *x2 = bx;
  *y2 = by;
  return best;
}

// Lucas–Kanade steps from (x2, y2) for the position of the first eye's patch around (x1, y1) in the second
// eye, both patches normalised to zero mean and unit deviation (a gain or offset between the eyes changes
// nothing). False when the patch is flat or the steps stray more than a pixel and a half.
QUORVA_KERNEL_BODY bool refine_position(const MatchPointsArgs& a, int x1, int y1, float* x2, float* y2) {
  const int r = kFineRadius;
  const float n = static_cast<float>((2 * r + 1) * (2 * r + 1));
  float m1 = 0, q1 = 0;
  for (int v = -r; v <= r; ++v) {
    for (int u = -r; u <= r; ++u) {
      const float p = plane_at(a.first, 0, x1 + u, y1 + v);
      m1 += p;
      q1 += p * p;
    }
  }
  m1 /= n;
  const float sd1 = std::sqrt(q1 / n - m1 * m1 > 0 ? q1 / n - m1 * m1 : 0);
  if (!(sd1 > 0.5f)) return false;
  const float start_x = *x2;
  const float start_y = *y2;
  for (int step = 0; step < 12; ++step) {
    float m2 = 0, q2 = 0;
    for (int v = -r; v <= r; ++v) {
      for (int u = -r; u <= r; ++u) {
        const float q = plane_sample(a.second, *x2 + static_cast<float>(u), *y2 + static_cast<float>(v));
        m2 += q;
        q2 += q * q;
      }
    }
    m2 /= n;
    const float sd2 = std::sqrt(q2 / n - m2 * m2 > 0 ? q2 / n - m2 * m2 : 0);
    if (!(sd2 > 0.5f)) return false;
    float gxx = 0, gxy = 0, gyy = 0, bx = 0, by = 0;
    for (int v = -r; v <= r; ++v) {
      for (int u = -r; u <= r; ++u) {
        const float px = *x2 + static_cast<float>(u);
        const float py = *y2 + static_cast<float>(v);
        const float e =
            (plane_sample(a.second, px, py) - m2) / sd2 - (plane_at(a.first, 0, x1 + u, y1 + v) - m1) / sd1;
        const float gx =
            (plane_sample(a.second, px + 1, py) - plane_sample(a.second, px - 1, py)) / (2 * sd2);
        const float gy =
            (plane_sample(a.second, px, py + 1) - plane_sample(a.second, px, py - 1)) / (2 * sd2);
        gxx += gx * gx;
        gxy += gx * gy;
        gyy += gy * gy;
        bx += gx * e;
        by += gy * e;
      }
    }
    const float det = gxx * gyy - gxy * gxy;
    if (!(det > 1e-6f * (gxx + gyy) * (gxx + gyy))) return false;  // no texture across one of the axes
    const float sx = -(gyy * bx - gxy * by) / det;
    const float sy = -(gxx * by - gxy * bx) / det;
    *x2 += sx;
    *y2 += sy;
    if (std::fabs(*x2 - start_x) > 1.5f || std::fabs(*y2 - start_y) > 1.5f) return false;
    if (sx * sx + sy * sy < 1e-6f) break;
  }
  return true;
}

QUORVA_KERNEL_BODY void MatchPoints_kernel(int block, int thread, const MatchPointsArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.count) return;
  float* out = a.matched + static_cast<long long>(i) * kPointOutputs;
  out[0] = NAN;
  out[1] = NAN;
  out[2] = -2;
  out[3] = -2;
  out[4] = -2;
  const int L = a.coarsest;
  const int scale = 1 << L;
  const int x1 = a.points[2 * i];
  const int y1 = a.points[2 * i + 1];
  const int cx = x1 / scale;
  const int cy = y1 / scale;
  const int low = a.min_dx >= 0 ? a.min_dx / scale : -((-a.min_dx + scale - 1) / scale);
  const int high = a.max_dx >= 0 ? (a.max_dx + scale - 1) / scale : -(-a.max_dx / scale);
  const int rows = (a.max_dy + scale - 1) / scale;
  float best = -2;
  int bx = 0, by = 0;
  for (int dy = -rows; dy <= rows; ++dy) {
    for (int dx = low; dx <= high; ++dx) {
      const float c = patch_correlation(a, L, cx, cy, cx + dx, cy + dy, kCoarseRadius);
      if (c > best) {
        best = c;
        bx = dx;
        by = dy;
      }
    }
  }
  if (best < -1) return;
  float runner_up = -2;
  for (int dy = -rows; dy <= rows; ++dy) {
    for (int dx = low; dx <= high; ++dx) {
      if (dx - bx <= 2 && bx - dx <= 2 && dy - by <= 2 && by - dy <= 2) continue;
      const float c = patch_correlation(a, L, cx, cy, cx + dx, cy + dy, kCoarseRadius);
      runner_up = c > runner_up ? c : runner_up;
    }
  }
  int x2 = cx + bx;
  int y2 = cy + by;
  for (int level = L - 1; level >= 0; --level) {
    x2 = 2 * x2 + (x1 >> level) % 2;
    y2 = 2 * y2 + (y1 >> level) % 2;
    follow_down(a, level, x1 >> level, y1 >> level, &x2, &y2);
  }
  const float score = patch_correlation(a, 0, x1, y1, x2, y2, kFineRadius);
  float fx = static_cast<float>(x2);
  float fy = static_cast<float>(y2);
  if (score < -1 || !refine_position(a, x1, y1, &fx, &fy)) return;
  out[0] = fx;
  out[1] = fy;
  out[2] = score;
  out[3] = best;
  out[4] = runner_up;
}

}  // namespace quorva::kernels
