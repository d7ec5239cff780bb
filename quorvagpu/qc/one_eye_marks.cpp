#include "qc/one_eye_marks.h"

#include <algorithm>
#include <cmath>

#include "checks/kernel_catalogue.h"
#include "parallax/device_buffers.h"
#include "qc/mask_regions.h"

namespace quorva::qc {
namespace {

// A mark is a spot at least two pixels across both ways, or a scratch: a line down the picture, as film
// runs. A line across it one pixel high is what a sub-pixel vertical offset leaves along the edge of a
// nearer surface.
bool mark_shaped(const QcRegion& box, int window) {
  if (std::min(box.width, box.height) >= window) return false;  // the method's to judge
  const bool spot = box.width >= 2 && box.height >= 2 && std::max(box.width, box.height) < window;
  const bool scratch = box.height >= 8 && box.height >= 4 * box.width;
  return spot || scratch;
}

// How much the mark stands out from a two-pixel ring around its rectangle in one eye's luminance.
double contrast_to_ring(const std::vector<float>& luminance, const MaskRegion& r, int width, int height) {
  double inside = 0;
  for (int p : r.pixels) inside += luminance[p];
  inside /= static_cast<double>(r.pixels.size());
  double ring = 0;
  int count = 0;
  for (int y = std::max(0, r.box.y - 2); y < std::min(height, r.box.y + r.box.height + 2); ++y) {
    for (int x = std::max(0, r.box.x - 2); x < std::min(width, r.box.x + r.box.width + 2); ++x) {
      if (x >= r.box.x && x < r.box.x + r.box.width && y >= r.box.y && y < r.box.y + r.box.height) continue;
      ring += luminance[static_cast<std::size_t>(y) * width + x];
      ++count;
    }
  }
  return count > 0 ? std::fabs(inside - ring / count) : 0;
}

// The least mean difference, over the mark's pixels p, between `shown`[p] and `other`[p + (dx, dy)] for
// dx in [low, high] and dy in −1 … 1.
double least_shifted_difference(const std::vector<float>& shown, const std::vector<float>& other, int width,
                                int height, const MaskRegion& r, int low, int high) {
  double least = 1e30;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = low; dx <= high; ++dx) {
      double sum = 0;
      bool inside = true;
      for (int p : r.pixels) {
        const int x = p % width + dx;
        const int y = p / width + dy;
        if (x < 0 || y < 0 || x >= width || y >= height) {
          inside = false;
          break;
        }
        sum += std::fabs(shown[p] - other[static_cast<std::size_t>(y) * width + x]);
      }
      if (inside) least = std::min(least, sum / static_cast<double>(r.pixels.size()));
    }
  }
  return least;
}

// Whether each eye shows, on the mark's pixels, what the other shows somewhere within the range of parallax
// around it (and a row up or down): then the mark is the dense matching's error at the edge of a surface.
// What one eye alone shows is in the other at no offset.
bool explained_by_a_shift(const std::vector<float>& first, const std::vector<float>& second,
                          const std::vector<float>& compensated, const ParallaxFindings& m,
                          const MaskRegion& r, int window, double least_contrast) {
  const int width = m.width;
  const int height = m.height;
  float low = 1e30f, high = -1e30f;
  const int reach = window / 2;
  for (int y = std::max(0, r.box.y - reach); y < std::min(height, r.box.y + r.box.height + reach); ++y) {
    for (int x = std::max(0, r.box.x - reach); x < std::min(width, r.box.x + r.box.width + reach); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * width + x;
      if (m.kinds[i] == ParallaxPixel::kOccluded) continue;
      low = std::min(low, m.disparity[i]);
      high = std::max(high, m.disparity[i]);
    }
  }
  if (low > high) return false;
  const int spread = static_cast<int>(high - low) + 2;
  return least_shifted_difference(first, second, width, height, r, static_cast<int>(low) - 2,
                                  static_cast<int>(high) + 2) < 0.5 * least_contrast &&
         least_shifted_difference(compensated, first, width, height, r, -spread, spread) <
             0.5 * least_contrast;
}

// Whether the reliably matched pixels around a mark (a ring from two to six pixels beyond its rectangle)
// step in parallax by at least the mark's width, and by more than the matching's noise of a few pixels:
// beside such a step each eye sees a band of the farther surface that the nearer one hides from the other,
// as wide as the step, so what one eye shows there is the other side of an occlusion, not a mark on one
// eye. The matching does not flag every such band as occluded, nor match it right.
bool beside_a_depth_step(const ParallaxFindings& m, const QcRegion& box) {
  float low = 1e30f, high = -1e30f;
  for (int y = std::max(0, box.y - 6); y < std::min(m.height, box.y + box.height + 6); ++y) {
    for (int x = std::max(0, box.x - 6); x < std::min(m.width, box.x + box.width + 6); ++x) {
      const bool inner =
          x >= box.x - 2 && x < box.x + box.width + 2 && y >= box.y - 2 && y < box.y + box.height + 2;
      const std::size_t i = static_cast<std::size_t>(y) * m.width + x;
      if (inner || m.kinds[i] != ParallaxPixel::kReliable) continue;
      low = std::min(low, m.disparity[i]);
      high = std::max(high, m.disparity[i]);
    }
  }
  return high - low >= static_cast<float>(std::max(4, box.width));
}

std::vector<float> luminance_of(const float* rgb, std::size_t pixels, const QcColour& colour) {
  std::vector<float> out(pixels);
  for (std::size_t i = 0; i < pixels; ++i) {
    float v[3];
    for (int c = 0; c < 3; ++c)
      v[c] = static_cast<float>((rgb[3 * i + c] - colour.offset[c]) / colour.gain[c]);
    out[i] = 0.299f * v[0] + 0.587f * v[1] + 0.114f * v[2];
  }
  return out;
}

}  // namespace

bool find_one_eye_marks(device::Backend& backend, const float* first, const float* second,
                        const ParallaxFindings& m, const QcColour& colour, int window, double least_contrast,
                        int T, std::vector<OneEyeMark>& marks) {
  marks.clear();
  const int width = m.width;
  const int height = m.height;
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  DeviceBuffers memory(backend);
  float* d_first = memory.take<float>(pixels * 3);
  float* d_second = memory.take<float>(pixels * 3);
  auto* d_kind = memory.take<std::uint8_t>(pixels);
  float* d_residual = memory.take<float>(pixels);
  if (memory.failed() || !backend.memcpy_to_device(d_first, first, pixels * 3 * sizeof(float)) ||
      !backend.memcpy_to_device(d_second, m.compensated.data(), pixels * 3 * sizeof(float)) ||
      !backend.memcpy_to_device(d_kind, m.kinds.data(), pixels)) {
    return false;
  }
  kernels::OneEyeResidualArgs a{};
  a.threads = T;
  a.first = d_first;
  a.compensated = d_second;
  a.kind = d_kind;
  for (int c = 0; c < 3; ++c) {
    a.gain[c] = colour.gain[c] > 0.05 ? static_cast<float>(colour.gain[c]) : 1.0f;
    a.offset[c] = colour.gain[c] > 0.05 ? static_cast<float>(colour.offset[c]) : 0.0f;
  }
  a.width = width;
  a.height = height;
  a.residual = d_residual;
  std::vector<float> residual(pixels);
  if (!device::launch(backend, catalogue::OneEyeResidual,
                      device::blocks_for(static_cast<long long>(pixels), T), T, a) ||
      !backend.memcpy_to_host(residual.data(), d_residual, pixels * sizeof(float))) {
    return false;
  }
  std::vector<std::uint8_t> mask(pixels);
  for (std::size_t i = 0; i < pixels; ++i) mask[i] = std::fabs(residual[i]) >= least_contrast ? 1 : 0;
  std::vector<float> first_luminance;
  std::vector<float> second_luminance;
  std::vector<float> raw_second_luminance;
  for (const MaskRegion& r : connected_regions(mask, width, height)) {
    if (!mark_shaped(r.box, window) || beside_a_depth_step(m, r.box)) continue;
    if (first_luminance.empty()) {
      first_luminance = luminance_of(first, pixels, QcColour{});
      second_luminance = luminance_of(m.compensated.data(), pixels, colour);
      raw_second_luminance = luminance_of(second, pixels, colour);
    }
    if (explained_by_a_shift(first_luminance, raw_second_luminance, second_luminance, m, r, window,
                             least_contrast)) {
      continue;
    }
    OneEyeMark mark;
    mark.box = r.box;
    double signed_sum = 0;
    for (int p : r.pixels) {
      mark.contrast += std::fabs(residual[p]);
      signed_sum += residual[p];
    }
    mark.contrast /= static_cast<double>(r.pixels.size());
    const bool first_brighter = signed_sum > 0;
    const double in_first = contrast_to_ring(first_luminance, r, width, height);
    const double in_second = contrast_to_ring(second_luminance, r, width, height);
    mark.eye = in_first >= in_second ? QcEye::kFirst : QcEye::kSecond;
    mark.bright = (mark.eye == QcEye::kFirst) == first_brighter;
    mark.elongated = r.box.height >= 8 && r.box.height >= 4 * r.box.width;
    marks.push_back(mark);
  }
  std::sort(marks.begin(), marks.end(),
            [](const OneEyeMark& a, const OneEyeMark& b) { return a.contrast > b.contrast; });
  return true;
}

}  // namespace quorva::qc
