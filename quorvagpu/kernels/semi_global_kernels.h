// Semi-global matching of the two eyes along image rows, over a strip of rows at a time. The disparity d of
// a pixel of the first eye is the column offset at which the second eye shows the same point
// (x_second − x_first), searched over `disparities` whole-pixel values from `min_disparity` on; k below is
// the index d − min_disparity.
//
// A pixel's values in the cost and sum volumes take `places` (at least `disparities`, so that every pixel's
// values can start where a vector of them is aligned): value k of pixel p is at p · places + k. The costs
// there past the disparities are every bit's; what the sums hold there is no result, and differs between
// forms.
//
// `MatchCost`: one element per pixel of the strip; writes the census distance to the second eye's pixel at
// every k (0 to 48; a candidate beyond the image costs 48, and so do the places beyond the disparities).
// `AggregateRows`: one element per core row of the strip; writes the left-to-right path costs to the sum
// volume and adds the right-to-left ones, so that the volume needs no clearing. `AggregateColumns`: one
// element per column; runs top-down and bottom-up over the whole strip, overlap rows included so that the
// paths have settled before the core, and adds the path costs of the core rows. A path cost is the pixel's
// cost plus the cheapest of: the previous pixel's path cost at the same k, at k ± 1 plus `p1`, anywhere plus
// `p2` (the previous minimum subtracted, so that values stay small). Small steps of disparity are cheap and
// jumps are dear, so edges stay sharp and flat areas smooth. Every element uses its own 2 · (disparities + 2)
// values of `scratch`.
#pragma once

#include <cstdint>

#include "kernels/census_kernels.h"

namespace quorva::kernels {

struct MatchCostArgs {
  int threads;
  const std::uint64_t* census0;
  const std::uint64_t* census1;
  std::uint8_t* cost;
  int width;
  int strip_top;  // image row of the strip's first row
  int strip_rows;
  int min_disparity;
  int disparities;
  int places;
};

struct PathAggregationArgs {
  int threads;
  const std::uint8_t* cost;  // the strip's cost volume
  std::uint16_t* sum;        // the core rows' sum volume, first written by AggregateRows
  std::uint16_t* scratch;
  int width;
  int strip_rows;
  int core_begin;  // strip row of the first core row
  int core_rows;
  int disparities;
  int places;
  int p1;
  int p2;
};

constexpr std::uint16_t kPathPad = 0x3fff;  // beyond the search range: never the cheapest

QUORVA_KERNEL_BODY void MatchCost_kernel(int block, int thread, const MatchCostArgs& a) {
  const int i = element_index(a.threads, block, thread);
  if (i >= a.width * a.strip_rows) return;
  const int x = i % a.width;
  const long long row = static_cast<long long>(a.strip_top + i / a.width) * a.width;
  const std::uint64_t own = a.census0[row + x];
  std::uint8_t* out = a.cost + static_cast<long long>(i) * a.places;
  for (int k = 0; k < a.places; ++k) {
    const int x2 = x + a.min_disparity + k;
    out[k] = static_cast<std::uint8_t>(k < a.disparities && x2 >= 0 && x2 < a.width
                                           ? census_distance(own, a.census1[row + x2])
                                           : kCensusBits);
  }
}

// One step of a path: `cur` from `prev` (both padded by one value each side) and the pixel's costs; the
// result is added to `sum` when it is given, or written there with `overwrite`. The first pixel of a path
// has no `prev`.
QUORVA_KERNEL_BODY void path_step(const std::uint8_t* cost, const std::uint16_t* prev, std::uint16_t* cur,
                                  std::uint16_t* sum, const PathAggregationArgs& a, bool overwrite = false) {
  const int D = a.disparities;
  if (prev == nullptr) {
    for (int k = 0; k < D; ++k) cur[k + 1] = cost[k];
  } else {
    int lowest = prev[1];
    for (int k = 1; k < D; ++k) lowest = prev[k + 1] < lowest ? prev[k + 1] : lowest;
    const int jump = lowest + a.p2;
    for (int k = 0; k < D; ++k) {
      int best = prev[k + 1];
      const int step = (prev[k] < prev[k + 2] ? prev[k] : prev[k + 2]) + a.p1;
      best = step < best ? step : best;
      best = jump < best ? jump : best;
      cur[k + 1] = static_cast<std::uint16_t>(cost[k] + best - lowest);
    }
  }
  if (sum != nullptr) {
    for (int k = 0; k < D; ++k) sum[k] = static_cast<std::uint16_t>((overwrite ? 0 : sum[k]) + cur[k + 1]);
  }
}

QUORVA_KERNEL_BODY void padded_buffers(std::uint16_t* scratch, int element, int D, std::uint16_t** prev,
                                       std::uint16_t** cur) {
  *prev = scratch + static_cast<long long>(element) * 2 * (D + 2);
  *cur = *prev + D + 2;
  (*prev)[0] = (*prev)[D + 1] = (*cur)[0] = (*cur)[D + 1] = kPathPad;
}

QUORVA_KERNEL_BODY void AggregateRows_kernel(int block, int thread, const PathAggregationArgs& a) {
  const int r = element_index(a.threads, block, thread);
  if (r >= a.core_rows) return;
  const int D = a.disparities;
  std::uint16_t* prev;
  std::uint16_t* cur;
  padded_buffers(a.scratch, r, D, &prev, &cur);
  const std::uint8_t* cost = a.cost + static_cast<long long>(a.core_begin + r) * a.width * a.places;
  std::uint16_t* sum = a.sum + static_cast<long long>(r) * a.width * a.places;
  for (int direction = 0; direction < 2; ++direction) {
    for (int n = 0; n < a.width; ++n) {
      const long long x = direction == 0 ? n : a.width - 1 - n;
      path_step(cost + x * a.places, n == 0 ? nullptr : prev, cur, sum + x * a.places, a, direction == 0);
      std::uint16_t* t = prev;
      prev = cur;
      cur = t;
    }
  }
}

QUORVA_KERNEL_BODY void AggregateColumns_kernel(int block, int thread, const PathAggregationArgs& a) {
  const int x = element_index(a.threads, block, thread);
  if (x >= a.width) return;
  const int D = a.disparities;
  std::uint16_t* prev;
  std::uint16_t* cur;
  padded_buffers(a.scratch, x, D, &prev, &cur);
  for (int direction = 0; direction < 2; ++direction) {
    for (int n = 0; n < a.strip_rows; ++n) {
      const int y = direction == 0 ? n : a.strip_rows - 1 - n;
      const long long pixel = static_cast<long long>(y) * a.width + x;
      const int core_row = y - a.core_begin;
      std::uint16_t* sum = core_row >= 0 && core_row < a.core_rows
                               ? a.sum + (static_cast<long long>(core_row) * a.width + x) * a.places
                               : nullptr;
      path_step(a.cost + pixel * a.places, n == 0 ? nullptr : prev, cur, sum, a);
      std::uint16_t* t = prev;
      prev = cur;
      cur = t;
    }
  }
}

}  // namespace quorva::kernels
