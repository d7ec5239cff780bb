// The matcher's colour-independent description of each pixel, in two element-wise kernels with one element
// per pixel p (column p mod width, row p div width) of a float colour image. `MatchLuminance` turns red,
// green, blue on 0–255 into one luminance float; `CensusTransform` sets bit n of a 64-bit signature when the
// n-th neighbour of the 7 × 7 square around the pixel (row by row, the centre left out) is darker than the
// centre. Neighbours beyond the image repeat the nearest edge pixel. The signature changes with neither a
// brightness offset nor a gain between the eyes, nor with a colour cast that shifts luminance evenly.
#pragma once

#include <cstdint>

#include "kernels/kernel_support.h"

namespace quorva::kernels {

constexpr int kCensusRadius = 3;
constexpr int kCensusBits = (2 * kCensusRadius + 1) * (2 * kCensusRadius + 1) - 1;  // 48

struct MatchLuminanceArgs {
  int threads;
  const float* rgb;
  float* luminance;
  int width;
  int height;
};

struct CensusTransformArgs {
  int threads;
  const float* luminance;
  std::uint64_t* census;
  int width;
  int height;
};

QUORVA_KERNEL_BODY int clamped(int value, int low, int high) {
  return value < low ? low : (value > high ? high : value);
}

// Bits that differ between two signatures: the matching cost of a pixel pair.
QUORVA_KERNEL_BODY int census_distance(std::uint64_t a, std::uint64_t b) {
#if defined(__CUDA_ARCH__)
  return __popcll(a ^ b);
#else
  return __builtin_popcountll(a ^ b);
#endif
}

QUORVA_KERNEL_BODY void MatchLuminance_kernel(int block, int thread, const MatchLuminanceArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const float* p = a.rgb + 3 * static_cast<long long>(i);
  a.luminance[i] = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

QUORVA_KERNEL_BODY void CensusTransform_kernel(int block, int thread, const CensusTransformArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const int x = i % a.width;
  const int y = i / a.width;
  const float centre = a.luminance[i];
  std::uint64_t signature = 0;
  for (int dy = -kCensusRadius; dy <= kCensusRadius; ++dy) {
    const long long row = static_cast<long long>(clamped(y + dy, 0, a.height - 1)) * a.width;
    for (int dx = -kCensusRadius; dx <= kCensusRadius; ++dx) {
      if (dx == 0 && dy == 0) continue;
      signature = (signature << 1) | (a.luminance[row + clamped(x + dx, 0, a.width - 1)] < centre ? 1u : 0u);
    }
  }
  a.census[i] = signature;
}

}  // namespace quorva::kernels
