// The host form of the census transform: the element form's signatures, the pixels away from the left and
// right edges worked on side by side in vector lanes, each lane one pixel.
#include <algorithm>
#include <cstdint>

#include "host_forms/form_registration.h"
#include "host_forms/matcher_lanes.h"
#include "kernels/census_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::CensusTransformArgs;
using kernels::kCensusRadius;
constexpr int kSide = 2 * kCensusRadius + 1;

// Pixels x0 … x1 − 1 of row y, all at least the census radius from the left and right edges, so that only
// the rows (repeated beyond the top and bottom) need to be clamped.
void inner_signatures(const CensusTransformArgs& a, int y, int x0, int x1) {
  const float* rows[kSide];
  for (int j = 0; j < kSide; ++j) {
    rows[j] = a.luminance +
              static_cast<long long>(kernels::clamped(y + j - kCensusRadius, 0, a.height - 1)) * a.width;
  }
  std::uint64_t* out = a.census + static_cast<long long>(y) * a.width;
#pragma omp simd
  for (int x = x0; x < x1; ++x) {
    const float centre = rows[kCensusRadius][x];
    std::uint64_t signature = 0;
#pragma GCC unroll 7
    for (int j = 0; j < kSide; ++j) {
#pragma GCC unroll 7
      for (int dx = -kCensusRadius; dx <= kCensusRadius; ++dx) {
        if (j == kCensusRadius && dx == 0) continue;
        signature = (signature << 1) | (rows[j][x + dx] < centre ? 1u : 0u);
      }
    }
    out[x] = signature;
  }
}

// Pixels first … end − 1 of the image: the inner part of each row in lanes, the edges by the element body.
QUORVA_MATCHER_CLONES void census_pixels(const CensusTransformArgs& a, int first, int end) {
  int i = first;
  while (i < end) {
    const int y = i / a.width;
    const int row_end = std::min(end, (y + 1) * a.width);
    const int x = i - y * a.width;
    const int inner_begin = std::max(x, kCensusRadius);
    const int inner_end = std::max(inner_begin, std::min(row_end - y * a.width, a.width - kCensusRadius));
    for (; i < y * a.width + inner_begin && i < row_end; ++i) kernels::CensusTransform_kernel(0, i, a);
    if (i < row_end) {
      inner_signatures(a, y, inner_begin, inner_end);
      i = y * a.width + inner_end;
    }
    for (; i < row_end; ++i) kernels::CensusTransform_kernel(0, i, a);
  }
}

long long image_pixels(const CensusTransformArgs& a) { return static_cast<long long>(a.width) * a.height; }

}  // namespace

QUORVA_HOST_FORM(CensusTransform, IndependentElements<CensusTransformArgs, image_pixels, census_pixels>);

}  // namespace quorva::host_forms
