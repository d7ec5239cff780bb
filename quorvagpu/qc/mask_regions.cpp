/*
 * Labels eight-connected regions of set cells by depth-first flood fill from each unseen set cell
 * in row-major order, collecting indices (in stack order, unsorted) and a bounding box.
 */
#include "qc/mask_regions.h"

#include <algorithm>

namespace quorva::qc {

std::vector<MaskRegion> connected_regions(const std::vector<std::uint8_t>& mask, int width, int height) {
  std::vector<MaskRegion> regions;
  std::vector<std::uint8_t> seen(mask.size(), 0);
  std::vector<int> stack;
  for (int start = 0; start < static_cast<int>(mask.size()); ++start) {
    if (!mask[start] || seen[start]) continue;
    MaskRegion region;
    // Inverted bounds, so the first cell sets them all.
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    // Marking cells when pushed keeps each on the stack at most once.
    seen[start] = 1;
    stack.push_back(start);
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      region.pixels.push_back(p);
      const int x = p % width;
      const int y = p / width;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
      for (int v = std::max(0, y - 1); v <= std::min(height - 1, y + 1); ++v) {
        for (int u = std::max(0, x - 1); u <= std::min(width - 1, x + 1); ++u) {
          const int n = v * width + u;
          if (mask[n] && !seen[n]) {
            seen[n] = 1;
            stack.push_back(n);
          }
        }
      }
    }
    // Inclusive bounds: columns 3–5 give width 3.
    region.box = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    regions.push_back(std::move(region));
  }
  return regions;
}

}  // namespace quorva::qc
