// The figures of a matching, made on the host from what the kernels wrote: the range of the reliable
// disparities, the shares of interpolated and occluded pixels, and the flagged windows as rectangles.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvagpu/parallax.h"

namespace quorva {

// The median disparity index of the reliable pixels (the lower middle one of an even count); 0 when none is
// reliable.
int median_reliable_k(const std::vector<std::int16_t>& first_k, const std::vector<std::uint8_t>& kind);

// Fills the range and the shares from findings.disparity and findings.kinds. A reliable pixel's disparity is
// a whole number of 16 bits, as the kernels' filling makes it.
void summarise_parallax(ParallaxFindings& findings);

// The rectangles of the windows whose flag is set, in grid order.
std::vector<ParallaxWindow> flagged_windows(const std::vector<std::uint8_t>& flags,
                                            const std::vector<int>& vertical_offsets, int window, int width,
                                            int height);

}  // namespace quorva
