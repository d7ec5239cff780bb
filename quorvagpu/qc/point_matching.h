// The stereo QC's correspondences: well-textured points of the first eye, one for each cell of a grid, found
// in the second eye in two dimensions and to a fraction of a pixel (kernels/point_match_kernels.h). A search
// in two dimensions finds what the row matcher cannot: content the second eye shows rotated, scaled or
// many rows higher or lower.
#pragma once

#include <array>
#include <vector>

#include "device/backend.h"
#include "kernels/point_match_kernels.h"

namespace quorva::qc {

// Luminance of the user's image, three floats per pixel on 0–255 in, one float per pixel out.
std::vector<float> luminance_plane(const float* rgb, int width, int height);

struct PointMatch {
  int x1 = 0;  // the point in the first eye
  int y1 = 0;
  float x2 = 0;  // where the second eye shows it
  float y2 = 0;
  float correlation = 0;  // of the patches at level 0
  float coarse = 0;       // of the match at the coarsest level
  float runner_up = 0;    // of the best position there more than two pixels from the match

  bool found() const { return correlation >= 0.6f && x2 == x2; }
  // A repetitive area gives a runner-up nearly as good as the match.
  bool distinct() const { return found() && runner_up < coarse - 0.05f; }
};

// The points chosen in the first eye's luminance: in each cell, the pixel whose neighbourhood varies most
// along its least varying direction, when that is texture enough to match; none within `margin` of the edge.
std::vector<int> textured_points(const std::vector<float>& luminance, int width, int height, int cell,
                                 int margin);

// Replaces each pixel of three planes (width × height, a row after the other) by the sum of its 7 × 7
// neighbourhood cut at the image edge: running sums in double precision along the rows, then down the
// columns.
void box_sums(std::array<std::vector<float>*, 3> planes, int width, int height);

// Rows searched each way for the points: enough for a rotation of over a degree at the corners.
int vertical_search(int width, int height);

// The host's part of a search for points: the points chosen in the first eye and both eyes' pyramids. It
// needs no device, so that a caller can prepare it while the device works on something else.
struct PointSearch {
  int coarsest = 0;         // the level the search starts at
  std::vector<int> points;  // x, y of each point at level 0
  std::array<std::vector<float>, 2> levels;
  std::array<kernels::PyramidPlanes, 2> planes{};  // where each level lies in `levels` (pixels not set)
};

PointSearch prepare_point_search(const std::vector<float>& first, const std::vector<float>& second, int width,
                                 int height);

// Matches a prepared search's points over horizontal offsets min_dx … max_dx and vertical ones within
// ±max_dy, as match_points does.
bool match_prepared_points(device::Backend& backend, const PointSearch& search, int min_dx, int max_dx,
                           int max_dy, int threads_per_block, std::vector<PointMatch>& matches);

// Matches the textured points of `first` in `second` (luminance planes of width × height) over horizontal
// offsets min_dx … max_dx and vertical ones within ±max_dy. A point that found nothing has x2 and y2
// not-a-number (and is not distinct). False when device memory, a copy or a launch failed.
bool match_points(device::Backend& backend, const std::vector<float>& first, const std::vector<float>& second,
                  int width, int height, int min_dx, int max_dx, int max_dy, int threads_per_block,
                  std::vector<PointMatch>& matches);

}  // namespace quorva::qc
