/*
 * Reads one eye's BMP image through BmpImage::Load, putting the path before the reason on failure,
 * and converts images into the transposed or float form the checks take.
 */
#include "image_input.h"

#include <cstring>
#include <new>

namespace quorva {

bool read_image(const std::string& path, BmpImage& image, std::string& error) {
  std::string why;
  if (image.Load(path, &why)) return true;
  error = "cannot read image '" + path + "': " + why;
  return false;
}

BmpImage transposed(const BmpImage& source) {
  BmpImage result;
  if (!result.Allocate(source.height, source.width)) throw std::bad_alloc();
  for (std::int32_t y = 0; y < source.height; ++y) {
    for (std::int32_t x = 0; x < source.width; ++x) {
      // Pixels are 3 bytes, so pixel (x, y) of the source lands at byte 3·y of result row x; each
      // result row holds source.height pixels.
      std::memcpy(result.row_ptrs[x] + 3 * y, source.row_ptrs[y] + 3 * x, 3);
    }
  }
  return result;
}

std::vector<float> to_float_colour_image(const BmpImage& image) {
  return std::vector<float>(image.pixels.begin(), image.pixels.end());
}

}  // namespace quorva
