// Vertical offsets beyond the row matcher's own search: the second eye turned by a degree shows the corners
// of a 1920-pixel picture some 17 rows higher or lower, where the search of ±6 rows finds nothing and the
// row matching fails (its chance matches would read as excessive parallax). Points matched in two
// dimensions (qc/point_matching.h) give the second eye's geometry; every window it moves by two rows or more
// is flagged as vertically misaligned, with that offset.
#pragma once

#include <cstdint>
#include <vector>

#include "qc/point_matching.h"

namespace quorva {

// Flags in `flags` and `offsets` (one per window of the grid of `window` squares from the top-left corner)
// the windows the geometry fitted to `points` moves by two rows or more, with its offset, which a fit over
// the whole picture gives more surely than a window's own search.
void flag_vertical_beyond_search(const std::vector<qc::PointMatch>& points, int width, int height, int window,
                                 std::vector<std::uint8_t>& flags, std::vector<int>& offsets);

}  // namespace quorva
