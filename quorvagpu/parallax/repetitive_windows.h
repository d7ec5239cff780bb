// Where the matching cannot tell a repetitive pattern's periods apart: a chequer, a fence, a brick wall match
// as well one period away, and the matcher's paths carry one pick across the whole pattern, so that its own
// checks of uniqueness and of the other eye's choice pass while the parallax is a period off. Points matched
// in two dimensions (qc/point_matching.h) see it: each finds a runner-up nearly as good as its match.
#pragma once

#include <cstdint>
#include <vector>

#include "qc/point_matching.h"

namespace quorva {

// One flag per window of the grid of `window` squares from the top-left corner: 1 where every point tried
// in the window found its match with another as good, in a connected area of at least three such windows
// (a lone window can be a pattern's edge or chance), else 0.
std::vector<std::uint8_t> repetitive_windows(const std::vector<qc::PointMatch>& points, int width, int height,
                                             int window);

}  // namespace quorva
