/*
 * Groups the colour check's window positions into regions that touch across, down or diagonally,
 * by a flood fill that uses an explicit stack rather than recursion. colour_regions fills over
 * flagged positions. near_miss_regions fills over positions whose mean difference reaches half the
 * threshold, then keeps only the regions that hold no flagged position. largest_difference scans
 * the whole plane instead. Each of the three first checks has_planes, so findings whose planes
 * were not gathered give empty results rather than reading past the vectors.
 */
#include "report/colour_regions.h"

#include <algorithm>

namespace quorva {
namespace {

// Findings of checks that did not gather have no planes: no regions and no largest difference.
bool has_planes(const LumColorFindings& lumcolor) {
  // Negative counts clamp to zero before the multiply. Both planes must hold exactly one entry per
  // position; every index below relies on that.
  const std::size_t positions =
      static_cast<std::size_t>(std::max(lumcolor.positions_across, 0)) * std::max(lumcolor.positions_down, 0);
  return lumcolor.flagged.size() == positions && lumcolor.mean_difference.size() == positions;
}

// The connected regions of the positions `include` takes, over the positions the count includes (not the
// last row and column), in the order of their first position, row by row; none without the gathered planes.
template <typename Include>
std::vector<ColourRegion> connected_regions(const LumColorFindings& lumcolor, int windowsize,
                                            Include include) {
  // The last row and column are left out. With positions_across 5, the x positions visited are 0
  // to 3.
  const int across = lumcolor.positions_across - 1;
  const int down = lumcolor.positions_down - 1;
  std::vector<ColourRegion> regions;
  // A grid with a single row or column leaves nothing to count and gives no regions.
  if (across <= 0 || down <= 0 || !has_planes(lumcolor)) return regions;
  // Rows are indexed by the full positions_across, not by `across`, so leaving out the last column
  // does not shift the rows.
  const auto at = [&](int x, int y) { return static_cast<std::size_t>(y) * lumcolor.positions_across + x; };
  // A position is marked when it is pushed, not when it is popped, so each one enters the stack at
  // most once.
  std::vector<bool> seen(lumcolor.flagged.size(), false);
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < down; ++y0) {
    for (int x0 = 0; x0 < across; ++x0) {
      // Positions already taken by an earlier region are skipped. Each region is therefore started
      // at its first position, row by row.
      if (!include(at(x0, y0)) || seen[at(x0, y0)]) continue;
      int left = x0, right = x0, top = y0, bottom = y0;
      ColourRegion region;
      seen[at(x0, y0)] = true;
      stack.assign(1, {x0, y0});
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        ++region.positions;
        region.flagged_positions += lumcolor.flagged[at(x, y)] ? 1 : 0;
        region.max_mean_difference = std::max(region.max_mean_difference, lumcolor.mean_difference[at(x, y)]);
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        // These are the eight neighbours and the position itself, clamped to the counted area so
        // the fill never reaches the last row or column.
        for (int ny = std::max(y - 1, 0); ny <= std::min(y + 1, down - 1); ++ny) {
          for (int nx = std::max(x - 1, 0); nx <= std::min(x + 1, across - 1); ++nx) {
            if (include(at(nx, ny)) && !seen[at(nx, ny)]) {
              seen[at(nx, ny)] = true;
              stack.push_back({nx, ny});
            }
          }
        }
      }
      // Positions serve directly as pixel offsets. The box spans from the first window's start to
      // the last window's end: with left 2, right 4 and windowsize 8, x is 2 and the width is 10,
      // covering pixels 2 to 11.
      region.box = {left, top, right - left + windowsize, bottom - top + windowsize};
      regions.push_back(region);
    }
  }
  return regions;
}

}  // namespace

std::vector<ColourRegion> colour_regions(const LumColorFindings& lumcolor, int windowsize) {
  return connected_regions(lumcolor, windowsize, [&](std::size_t i) { return lumcolor.flagged[i] != 0; });
}

std::vector<ColourRegion> near_miss_regions(const LumColorFindings& lumcolor, int windowsize) {
  // With a threshold of 10, the fill takes every position whose mean difference is 5 or more.
  const float half = lumcolor.threshold / 2;
  std::vector<ColourRegion> regions = connected_regions(
      lumcolor, windowsize, [&](std::size_t i) { return lumcolor.mean_difference[i] >= half; });
  // A region that holds even one flagged position is dropped whole. remove_if keeps the order of
  // the rest.
  regions.erase(std::remove_if(regions.begin(), regions.end(),
                               [](const ColourRegion& r) { return r.flagged_positions > 0; }),
                regions.end());
  return regions;
}

LargestDifference largest_difference(const LumColorFindings& lumcolor) {
  LargestDifference largest;
  if (!has_planes(lumcolor)) return largest;
  // This scan covers every position, including the last row and column that the regions leave out.
  for (int y = 0; y < lumcolor.positions_down; ++y) {
    for (int x = 0; x < lumcolor.positions_across; ++x) {
      const float m = lumcolor.mean_difference[static_cast<std::size_t>(y) * lumcolor.positions_across + x];
      // While x is still -1, the first position is taken whatever its value. The strict > keeps
      // the first of equal values.
      if (largest.x < 0 || m > largest.mean_difference) largest = {x, y, m};
    }
  }
  return largest;
}

}  // namespace quorva
