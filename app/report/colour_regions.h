// The colour check's flagged window positions, grouped into connected regions (positions next to each
// other across, down or diagonally), so that a report can say where a colour difference lies.
#pragma once

#include <vector>

#include "quorvagpu/findings.h"
#include "report/user_frame.h"

namespace quorva {

struct ColourRegion {
  PixelRect box;  // the pixels the region's windows cover, in the portrait images
  int positions = 0;
  int flagged_positions = 0;
  float max_mean_difference = 0.0f;
};

// The regions of the flagged positions the count includes (not the last row and column), in the order of
// their first position, row by row; none without the gathered planes.
std::vector<ColourRegion> colour_regions(const LumColorFindings& lumcolor, int windowsize);

// Near misses: the regions of positions whose mean difference reaches half the threshold, where none is
// flagged; in the same order.
std::vector<ColourRegion> near_miss_regions(const LumColorFindings& lumcolor, int windowsize);

// The position with the largest mean difference (the first of equals, row by row); -1, -1 when none or
// without the gathered planes.
struct LargestDifference {
  int x = -1;
  int y = -1;
  float mean_difference = 0.0f;
};
LargestDifference largest_difference(const LumColorFindings& lumcolor);

}  // namespace quorva
