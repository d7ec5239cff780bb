// What the image readers add to an eye's image: the 16-bit scale and the sizes as messages give them.
#pragma once

#include <cstdint>
#include <string>

#include "quorvagpu/colour_image.h"

namespace quorva {

// A 16-bit sample on the checks' 0–255 scale, not rounded to 8 bits: value · 255 is exact in a float, so
// the one division rounds once.
inline float sixteen_bit_to_colour(std::uint16_t value) { return static_cast<float>(value * 255) / 65535.0f; }

// "1 pixel", "43 pixels".
inline std::string pixels_text(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " pixel" : " pixels");
}

// "width x height", as messages give sizes.
inline std::string size_text(const ColourImage& image) {
  return std::to_string(image.width) + " x " + std::to_string(image.height);
}

}  // namespace quorva
