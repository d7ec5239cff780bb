// Writes test images in every format OpenImageIO writes, so that the readers meet real files made in code.
#pragma once

#include <OpenImageIO/imageio.h>

#include <string>
#include <vector>

#include "support/bmp_writer.h"

namespace quorva::test {

// Samples as a file holds them: `channels` per pixel, row 0 at the top, in `type`'s representation.
struct StoredImage {
  int width = 0;
  int height = 0;
  int channels = 3;
  OIIO::TypeDesc type = OIIO::TypeDesc::UINT8;
  std::vector<unsigned char> bytes;        // width · height · channels samples of `type`
  std::vector<std::string> channel_names;  // OpenImageIO's defaults when empty
  std::vector<OIIO::ParamValue> attributes;
};

// The 8-bit image as it is, or scaled to 16 bits (v · 257, the same values), or as linear floats whose
// sRGB encoding is the 8-bit value.
StoredImage stored_8bit(const RgbImage& image);
StoredImage stored_16bit(const RgbImage& image);
StoredImage stored_linear_float(const RgbImage& image, OIIO::TypeDesc type);

// Writes the image (or, with several, the parts of one file) in the format `path` names, with attributes such
// as "compression" set on every part (a ".webp" file with "compression" "lossless" is written by libwebp);
// false, with a message, when it cannot.
bool write_image_file(const std::string& path, const std::vector<StoredImage>& parts, std::string& error,
                      const std::vector<OIIO::ParamValue>& output_attributes = {});

}  // namespace quorva::test
