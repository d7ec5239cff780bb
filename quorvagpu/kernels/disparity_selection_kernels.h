// Choosing each pixel's disparity from the summed path costs, and checking the choice from the other eye.
//
// `SelectDisparity`: one element per pixel of a strip's core rows. For the first eye's pixel it writes the
// cheapest k to first_k, and 1 to ambiguous when another k, not next to it, costs nearly as little (a flat
// or repetitive area) or when the pixel's own census distance at k exceeds `max_distance` (what the one eye
// shows there the other does not: the paths may have found a way around it, but it is no match); for the
// second eye's pixel at the same position x2 it writes the cheapest k among the first-eye pixels x2 − d that
// exist (−1 when none does). Outputs are indexed by image pixel, starting at the strip's first core row
// (`first_pixel`). `MedianDisparity`: one element per image pixel; the median of the 3 × 3 choices around it
// (the square cut at the image edge, the lower middle of an even count), which removes lone wrong choices
// beside edges. `CheckConsistency`: one element per image pixel; sets its kind. Reliable: the second eye's
// choice at the matched pixel agrees within one step. Occluded: the matched pixel is beyond the second eye's
// image (the point is seen by the first eye only); occlusions by nearer objects are found when filling.
// Unreliable: everything else (ambiguous, a mismatch, or within the census radius of the left or right edge
// in either eye, where part of the signature was made up beyond the image).
#pragma once

#include <cstdint>

#include "kernels/census_kernels.h"

namespace quorva::kernels {

enum ParallaxKind : std::uint8_t { kReliable = 0, kUnreliable = 1, kOccluded = 2 };

struct SelectDisparityArgs {
  int threads;
  const std::uint16_t* sum;
  const std::uint64_t* census0;
  const std::uint64_t* census1;
  std::int16_t* first_k;
  std::uint8_t* ambiguous;
  std::int16_t* second_k;
  int width;
  int core_rows;
  long long first_pixel;
  int min_disparity;
  int disparities;
  int places;  // a pixel takes in the sums' volume
  int uniqueness_percent;
  int max_distance;
};

struct MedianDisparityArgs {
  int threads;
  const std::int16_t* chosen_k;
  std::int16_t* median_k;
  int width;
  int height;
};

struct CheckConsistencyArgs {
  int threads;
  const std::int16_t* first_k;
  const std::uint8_t* ambiguous;
  const std::int16_t* second_k;
  std::uint8_t* kind;
  int width;
  int height;
  int min_disparity;
};

QUORVA_KERNEL_BODY void SelectDisparity_kernel(int block, int thread, const SelectDisparityArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.core_rows) return;
  const int D = a.disparities;
  const int x = i % a.width;
  const std::uint16_t* own = a.sum + static_cast<long long>(i) * a.places;
  int best = 0;
  for (int k = 1; k < D; ++k) best = own[k] < own[best] ? k : best;
  bool ambiguous = false;
  for (int k = 0; k < D; ++k) {
    const int apart = k > best ? k - best : best - k;
    if (apart > 1 && own[k] * (100 - a.uniqueness_percent) < own[best] * 100) ambiguous = true;
  }
  const long long pixel = a.first_pixel + i;
  const int x2 = x + a.min_disparity + best;
  if (x2 >= 0 && x2 < a.width &&
      census_distance(a.census0[pixel], a.census1[pixel - x + x2]) > a.max_distance) {
    ambiguous = true;
  }
  a.first_k[pixel] = static_cast<std::int16_t>(best);
  a.ambiguous[pixel] = ambiguous ? 1 : 0;

  const long long row_start = static_cast<long long>(i - x) * a.places;
  int second = -1;
  int second_cost = 0;
  for (int k = 0; k < D; ++k) {
    const int x1 = x - a.min_disparity - k;
    if (x1 < 0 || x1 >= a.width) continue;
    const int c = a.sum[row_start + static_cast<long long>(x1) * a.places + k];
    if (second < 0 || c < second_cost) {
      second = k;
      second_cost = c;
    }
  }
  a.second_k[pixel] = static_cast<std::int16_t>(second);
}

QUORVA_KERNEL_BODY void MedianDisparity_kernel(int block, int thread, const MedianDisparityArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const int x = i % a.width;
  const int y = i / a.width;
  std::int16_t values[9];
  int n = 0;
  for (int v = y - 1; v <= y + 1; ++v) {
    for (int u = x - 1; u <= x + 1; ++u) {
      if (u >= 0 && v >= 0 && u < a.width && v < a.height)
        values[n++] = a.chosen_k[static_cast<long long>(v) * a.width + u];
    }
  }
  for (int p = 1; p < n; ++p) {  // insertion sort of at most nine values
    const std::int16_t value = values[p];
    int q = p;
    for (; q > 0 && values[q - 1] > value; --q) values[q] = values[q - 1];
    values[q] = value;
  }
  a.median_k[i] = values[(n - 1) / 2];
}

QUORVA_KERNEL_BODY void CheckConsistency_kernel(int block, int thread, const CheckConsistencyArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const int x = i % a.width;
  const long long row = i - x;
  const int k = a.first_k[i];
  const int x2 = x + a.min_disparity + k;
  if (x2 < 0 || x2 >= a.width) {
    a.kind[i] = kOccluded;
    return;
  }
  const int back = a.second_k[row + x2];
  const bool inner = x >= kCensusRadius && x < a.width - kCensusRadius && x2 >= kCensusRadius &&
                     x2 < a.width - kCensusRadius;
  a.kind[i] = back >= k - 1 && back <= k + 1 && !a.ambiguous[i] && inner ? kReliable : kUnreliable;
}

}  // namespace quorva::kernels
