// What one eye shows and the other does not, pixel by pixel, once the second eye is matched to the first
// (the compensated second eye) and its colour corrected: one element per pixel of the user's image.
//
// `OneEyeResidual`: for each channel, how far the first eye's value lies outside the range of the corrected
// second eye's 3 × 3 neighbourhood, and the same the other way round; the residual is the largest of these,
// so that an edge the matching placed a pixel off leaves nothing while a line one pixel wide that one eye
// alone shows stands out from the other eye's neighbourhood. Signed: positive where the first eye is the
// brighter. 0 where a pixel of the 3 × 3 neighbourhood is seen by the first eye alone (occluded), and at the
// image's outermost rows and columns.
#pragma once

#include <cstdint>

#include "kernels/disparity_selection_kernels.h"

namespace quorva::kernels {

struct OneEyeResidualArgs {
  int threads;
  const float* first;        // three floats per pixel, 0–255
  const float* compensated;  // the second eye matched to the first
  const std::uint8_t* kind;  // ParallaxKind per pixel
  float gain[3];             // second = gain · first + offset: undone on the second eye
  float offset[3];
  int width;
  int height;
  float* residual;
};

QUORVA_KERNEL_BODY float corrected_second(const OneEyeResidualArgs& a, long long pixel, int c) {
  return (a.compensated[3 * pixel + c] - a.offset[c]) / a.gain[c];
}

QUORVA_KERNEL_BODY void OneEyeResidual_kernel(int block, int thread, const OneEyeResidualArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.height) return;
  const int x = i % a.width;
  const int y = i / a.width;
  a.residual[i] = 0;
  if (x == 0 || y == 0 || x == a.width - 1 || y == a.height - 1) return;
  float outside12 = 0;
  float outside21 = 0;
  float sign = 0;
  for (int c = 0; c < 3; ++c) {
    const float own1 = a.first[3 * static_cast<long long>(i) + c];
    const float own2 = corrected_second(a, i, c);
    float low1 = own1, high1 = own1, low2 = own2, high2 = own2;
    for (int v = -1; v <= 1; ++v) {
      for (int u = -1; u <= 1; ++u) {
        const long long n = static_cast<long long>(y + v) * a.width + x + u;
        if (a.kind[n] == kOccluded) return;
        const float p1 = a.first[3 * n + c];
        const float p2 = corrected_second(a, n, c);
        low1 = p1 < low1 ? p1 : low1;
        high1 = p1 > high1 ? p1 : high1;
        low2 = p2 < low2 ? p2 : low2;
        high2 = p2 > high2 ? p2 : high2;
      }
    }
    const float d12 = own1 > high2 ? own1 - high2 : (own1 < low2 ? low2 - own1 : 0);
    const float d21 = own2 > high1 ? own2 - high1 : (own2 < low1 ? low1 - own2 : 0);
    outside12 = d12 > outside12 ? d12 : outside12;
    outside21 = d21 > outside21 ? d21 : outside21;
    sign += own1 - own2;
  }
  const float r = outside12 > outside21 ? outside12 : outside21;
  a.residual[i] = sign < 0 ? -r : r;
}

}  // namespace quorva::kernels
