// An eye's image as the checks take it, whatever file it came from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace quorva {

// Bytes of one pixel as the checks take it.
constexpr std::size_t kColourPixelBytes = 3 * sizeof(float);

// Three floats per pixel (red, green, blue on 0–255), row-major, row 0 at the top. Floats rather than
// bytes, so that 16-bit and floating-point files keep the values they hold.
struct ColourImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<float> rgb;

  // Fresh zero-filled storage; false, with no storage, when the memory cannot be had.
  bool Allocate(std::int32_t new_width, std::int32_t new_height) {
    width = new_width;
    height = new_height;
    try {
      rgb.assign(std::size_t{3} * static_cast<std::size_t>(new_width) * static_cast<std::size_t>(new_height),
                 0.0f);
    } catch (const std::bad_alloc&) {
      rgb = {};
      return false;
    }
    return true;
  }
  float* at(std::int32_t x, std::int32_t y) {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
  const float* at(std::int32_t x, std::int32_t y) const {
    return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                 static_cast<std::size_t>(x)) *
                3];
  }
};

// Every value on the checks' 0–255 scale, as the image readers give them: not-a-number becomes 0, anything
// below 0 (−∞ too) 0, and anything above 255 (+∞ too) 255. Images from callers that hand in floats of their
// own go through here before they are judged; the checks cannot tell a NaN from a match.
inline void keep_in_colour_range(ColourImage& image) {
  for (float& value : image.rgb) value = value > 0.0f ? (value < 255.0f ? value : 255.0f) : 0.0f;
}

// "1 pixel", "43 pixels".
inline std::string pixels_text(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " pixel" : " pixels");
}

// "width x height", as messages give sizes.
inline std::string size_text(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}
inline std::string size_text(const ColourImage& image) { return size_text(image.width, image.height); }

}  // namespace quorva
