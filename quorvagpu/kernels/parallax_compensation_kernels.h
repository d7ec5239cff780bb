// Building the compensated second eye from the checked disparities.
//
// `FillParallax`: one element per image row. A reliable pixel keeps its disparity. A run of other pixels
// between reliable ones takes, for each unreliable pixel, the disparity interpolated linearly between the
// reliable pixels at both ends of the run (rounded to a whole pixel; the one end alone at the start or end
// of a row; `fallback` in a row without any reliable pixel). An unreliable pixel becomes occluded when, at
// the disparity of either end, the second eye shows there a point that a reliable pixel of another surface
// (a disparity more than a step apart) matched: a nearer object hides it from the second eye. Content that
// one eye alone shows is no such claim, so it stays, at the interpolated offset, for the checks to find.
// An unreliable pixel whose offset leads beyond the second eye's image becomes occluded too. Writes the
// whole-pixel offsets to `offset` and the disparity as a float to `disparity`; occluded pixels have no
// disparity (not-a-number, offset 0). `CompensateSecondEye`: one element per pixel; the second eye's exact
// colour at the pixel's offset, or the first eye's own colour where the point is occluded (no difference
// added where only one eye sees).
#pragma once

#include <cmath>
#include <cstdint>

#include "kernels/disparity_selection_kernels.h"

namespace quorva::kernels {

struct FillParallaxArgs {
  int threads;
  const std::int16_t* first_k;
  const std::int16_t* second_k;
  std::uint8_t* kind;
  std::int16_t* offset;
  float* disparity;
  int width;
  int height;
  int min_disparity;
  int fallback;
};

struct CompensateSecondEyeArgs {
  int threads;
  const float* first_rgb;
  const float* second_rgb;
  const std::int16_t* offset;
  const std::uint8_t* kind;
  float* compensated;
  int width;
  int height;
};

QUORVA_KERNEL_BODY int rounded_division(int numerator, int denominator) {
  const int twice = 2 * numerator + (numerator >= 0 ? denominator : -denominator);
  return twice / (2 * denominator);
}

// Whether the second eye's pixel that first-eye pixel p would match at disparity d shows another surface,
// reliably matched to another first-eye pixel.
QUORVA_KERNEL_BODY bool hidden_in_second_eye(const FillParallaxArgs& a, long long row, int p, int d) {
  const int x2 = p + d;
  if (x2 < 0 || x2 >= a.width || a.second_k[row + x2] < 0) return false;
  const int k2 = a.second_k[row + x2];
  const int d2 = a.min_disparity + k2;
  const int q = x2 - d2;
  if (d2 - d <= 1 && d - d2 <= 1) return false;
  return q >= 0 && q < a.width && a.kind[row + q] == kReliable && a.first_k[row + q] - k2 <= 1 &&
         k2 - a.first_k[row + q] <= 1;
}

QUORVA_KERNEL_BODY void FillParallax_kernel(int block, int thread, const FillParallaxArgs& a) {
  const int y = element_index(a.threads, block, thread);
  if (y >= a.height) return;
  const long long row = static_cast<long long>(y) * a.width;
  int x = 0;
  while (x < a.width) {
    if (a.kind[row + x] == kReliable) {
      a.offset[row + x] = static_cast<std::int16_t>(a.min_disparity + a.first_k[row + x]);
      a.disparity[row + x] = static_cast<float>(a.offset[row + x]);
      ++x;
      continue;
    }
    int end = x;
    while (end < a.width && a.kind[row + end] != kReliable) ++end;
    const bool has_left = x > 0;
    const bool has_right = end < a.width;
    const int left = has_left ? a.min_disparity + a.first_k[row + x - 1] : 0;
    const int right = has_right ? a.min_disparity + a.first_k[row + end] : 0;
    for (int p = x; p < end; ++p) {
      int d = a.fallback;
      if ((has_left && hidden_in_second_eye(a, row, p, left)) ||
          (has_right && hidden_in_second_eye(a, row, p, right))) {
        a.kind[row + p] = kOccluded;
      }
      if (a.kind[row + p] == kOccluded) {
        d = 0;
      } else if (has_left && has_right) {
        d = left + rounded_division((right - left) * (p - x + 1), end - x + 1);
      } else if (has_left || has_right) {
        d = has_left ? left : right;
      }
      if (p + d < 0 || p + d >= a.width) a.kind[row + p] = kOccluded;
      a.offset[row + p] = static_cast<std::int16_t>(d);
      a.disparity[row + p] = a.kind[row + p] == kOccluded ? NAN : static_cast<float>(d);
    }
    x = end;
  }
}

QUORVA_KERNEL_BODY void CompensateSecondEye_kernel(int block, int thread, const CompensateSecondEyeArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const long long source = a.kind[i] == kOccluded ? i : static_cast<long long>(i) + a.offset[i];
  const float* from = a.kind[i] == kOccluded ? a.first_rgb : a.second_rgb;
  for (int c = 0; c < 3; ++c) a.compensated[3 * static_cast<long long>(i) + c] = from[3 * source + c];
}

}  // namespace quorva::kernels
