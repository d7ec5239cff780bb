// The findings of the compensated mode, one element per window of a grid of `window` × `window` squares
// laid from the top-left corner (the last row and column of windows may be cut by the image edge).
//
// `ExcessiveParallax`: writes 1 to flags[w] when the window holds enough reliable pixels (at least an
// eighth of a full window) and more than half of them have a disparity beyond ±`comfort` pixels, else 0.
// A window already flagged for vertical misalignment is not: its horizontal matches mean nothing.
// `VerticalOffset`: matches the window's pixels (every `stride`-th column and row) against the second eye at
// every vertical offset within ±`max_vertical` and every disparity of the search range, by the summed census
// distance. Writes the vertical offset of the best match to offsets[w], and 1 to flags[w] when that offset
// is 2 pixels or more and its match is clearly better (by a quarter) than the best without vertical offset:
// most of the window is seen higher or lower by the second eye. Flat windows match equally well everywhere
// and are never flagged, nor is a window the image edge cuts to less than half its width or height: the
// samples of a narrow strip at the edge are too few for a two-dimensional search not to find a better match
// somewhere by chance (three columns of a clean pair were seen 4 pixels low), and the full window beside the
// strip judges most of what it holds. A sample whose partner lies beyond the image counts half the
// signature's bits.
#pragma once

#include <cstdint>

#include "kernels/disparity_selection_kernels.h"
#include "kernels/semi_global_kernels.h"

namespace quorva::kernels {

struct ExcessiveParallaxArgs {
  int threads;
  const std::int16_t* first_k;
  const std::uint8_t* kind;
  const std::uint8_t* vertical_flags;
  std::uint8_t* flags;
  int width;
  int height;
  int window;
  int windows_across;
  int windows_down;
  int min_disparity;
  float comfort;
};

struct VerticalOffsetArgs {
  int threads;
  const std::uint64_t* census0;
  const std::uint64_t* census1;
  int* offsets;
  std::uint8_t* flags;
  int width;
  int height;
  int window;
  int windows_across;
  int windows_down;
  int min_disparity;
  int disparities;
  int max_vertical;
  int stride;
};

// The top-left pixel of window w of the grid; false for an element beyond the grid.
QUORVA_KERNEL_BODY bool window_origin(int w, int across, int down, int window, int* x0, int* y0) {
  if (w >= across * down) return false;
  *x0 = (w % across) * window;
  *y0 = (w / across) * window;
  return true;
}

QUORVA_KERNEL_BODY void ExcessiveParallax_kernel(int block, int thread, const ExcessiveParallaxArgs& a) {
  const int w = element_index(a.threads, block, thread);
  int x0, y0;
  if (!window_origin(w, a.windows_across, a.windows_down, a.window, &x0, &y0)) return;
  int reliable = 0;
  int beyond = 0;
  for (int y = y0; y < y0 + a.window && y < a.height; ++y) {
    for (int x = x0; x < x0 + a.window && x < a.width; ++x) {
      const long long i = static_cast<long long>(y) * a.width + x;
      if (a.kind[i] != kReliable) continue;
      ++reliable;
      const float d = static_cast<float>(a.min_disparity + a.first_k[i]);
      if (d > a.comfort || d < -a.comfort) ++beyond;
    }
  }
  a.flags[w] = !a.vertical_flags[w] && reliable * 8 >= a.window * a.window && 2 * beyond > reliable ? 1 : 0;
}

// The summed distance of the window's samples to the second eye moved by (dx, dy).
QUORVA_KERNEL_BODY long long window_match_cost(const VerticalOffsetArgs& a, int x0, int y0, int dx, int dy) {
  long long total = 0;
  for (int y = y0; y < y0 + a.window && y < a.height; y += a.stride) {
    const int y2 = y + dy;
    for (int x = x0; x < x0 + a.window && x < a.width; x += a.stride) {
      const int x2 = x + dx;
      total += x2 >= 0 && x2 < a.width && y2 >= 0 && y2 < a.height
                   ? census_distance(a.census0[static_cast<long long>(y) * a.width + x],
                                     a.census1[static_cast<long long>(y2) * a.width + x2])
                   : kCensusBits / 2;
    }
  }
  return total;
}

// The vertical offset tried n-th: 0, 1, −1, 2, −2, …
QUORVA_KERNEL_BODY int vertical_offset_tried(int n) { return n % 2 == 1 ? (n + 1) / 2 : -(n / 2); }

// The best match found so far, over all offsets and at offset 0 alone. Offered the sums in the order of the
// search, it keeps the first of equal ones: ties keep the smaller offset.
struct OffsetSearch {
  long long best = -1;
  long long best_level = -1;
  int best_dy = 0;
};

QUORVA_KERNEL_BODY void offer_match(OffsetSearch& s, long long cost, int dy) {
  if (s.best < 0 || cost < s.best) {
    s.best = cost;
    s.best_dy = dy;
  }
  if (dy == 0 && (s.best_level < 0 || cost < s.best_level)) s.best_level = cost;
}

QUORVA_KERNEL_BODY void record_vertical_offset(const VerticalOffsetArgs& a, int w, const OffsetSearch& s) {
  int x0 = 0;
  int y0 = 0;
  window_origin(w, a.windows_across, a.windows_down, a.window, &x0, &y0);
  const int columns = a.width - x0 < a.window ? a.width - x0 : a.window;
  const int rows = a.height - y0 < a.window ? a.height - y0 : a.window;
  const bool enough = 2 * columns >= a.window && 2 * rows >= a.window;
  a.offsets[w] = s.best_dy;
  a.flags[w] = enough && (s.best_dy >= 2 || s.best_dy <= -2) && 4 * s.best < 3 * s.best_level ? 1 : 0;
}

QUORVA_KERNEL_BODY void VerticalOffset_kernel(int block, int thread, const VerticalOffsetArgs& a) {
  const int w = element_index(a.threads, block, thread);
  int x0, y0;
  if (!window_origin(w, a.windows_across, a.windows_down, a.window, &x0, &y0)) return;
  OffsetSearch search;
  for (int n = 0; n <= 2 * a.max_vertical; ++n) {
    const int dy = vertical_offset_tried(n);
    for (int k = 0; k < a.disparities; ++k)
      offer_match(search, window_match_cost(a, x0, y0, a.min_disparity + k, dy), dy);
  }
  record_vertical_offset(a, w, search);
}

}  // namespace quorva::kernels
