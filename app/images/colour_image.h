// What the image readers add to an eye's image: the 16-bit scale.
#pragma once

#include <cstdint>

#include "quorvagpu/colour_image.h"

namespace quorva {

// A 16-bit sample on the checks' 0–255 scale, not rounded to 8 bits: value · 255 is exact in a float, so
// the one division rounds once.
inline float sixteen_bit_to_colour(std::uint16_t value) { return static_cast<float>(value * 255) / 65535.0f; }

}  // namespace quorva
