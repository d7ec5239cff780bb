// The turn to portrait: a landscape image reflected about its main diagonal as the checks take it, so that
// they always see images no wider than high. One element per pixel of the portrait image, `clos` across and
// `rows` down: its pixel (x, y) is the landscape image's pixel (y, x), the landscape image being `rows`
// across and `clos` down; three floats each. The two images must not overlap.
#pragma once

#include "kernels/kernel_support.h"

namespace quorva::kernels {

struct TurnToPortraitArgs {
  int threads;
  const float* landscape;
  float* portrait;
  int clos;
  int rows;
};

QUORVA_KERNEL_BODY void TurnToPortrait_kernel(int block, int thread, const TurnToPortraitArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.clos * a.rows) return;
  const int x = i % a.clos;
  const int y = i / a.clos;
  const float* from = a.landscape + 3 * (x * a.rows + y);
  a.portrait[3 * i] = from[0];
  a.portrait[3 * i + 1] = from[1];
  a.portrait[3 * i + 2] = from[2];
}

}  // namespace quorva::kernels
