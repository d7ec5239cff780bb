// Connected regions of a mask (across, down or diagonally), each with its bounding rectangle and pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "quorvagpu/stereo_qc.h"

namespace quorva::qc {

struct MaskRegion {
  QcRegion box;
  std::vector<int> pixels;  // indices into the mask
};

std::vector<MaskRegion> connected_regions(const std::vector<std::uint8_t>& mask, int width, int height);

}  // namespace quorva::qc
