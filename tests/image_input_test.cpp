/*
 * Tests read_image on BMP files written by a test helper. A 4 × 3 picture with one coloured pixel
 * comes back as 36 floats, three per pixel, row after row. An 8-bit picture is refused with a
 * message that names the path and the bit depth.
 */
#include "inputs/image_input.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

TEST(ReadImage, GivesTheBytesOfABmpAsFloatsRowByRow) {
  test::TempDir dir;
  const std::string path = dir.file("dot.BMP");
  test::RgbImage picture = test::uniform_image(4, 3, 0, 0, 0);
  picture.at(2, 1)[0] = 255;
  picture.at(2, 1)[1] = 7;
  picture.at(2, 1)[2] = 9;
  test::write_bmp(path, picture);
  ColourImage image;
  std::string error;
  ASSERT_TRUE(read_image(path, image, error)) << error;
  ASSERT_EQ(image.rgb.size(), 36u);
  // Pixel (2, 1) of a 4-pixel-wide image starts at float (2 + 1 · 4) · 3 = 18.
  EXPECT_EQ(image.rgb[(2 + 1 * 4) * 3 + 0], 255.0f);
  EXPECT_EQ(image.rgb[(2 + 1 * 4) * 3 + 1], 7.0f);
  EXPECT_EQ(image.rgb[(2 + 1 * 4) * 3 + 2], 9.0f);
  EXPECT_EQ(image.rgb[0], 0.0f);
}

TEST(ReadImage, NamesTheFileAndTheReason) {
  test::TempDir dir;
  const std::string path = dir.file("flat.bmp");
  test::BmpFileOptions options;
  options.bits_per_pixel = 8;
  test::write_bmp(path, test::uniform_image(2, 2, 1, 1, 1), options);
  ColourImage image;
  std::string error;
  EXPECT_FALSE(read_image(path, image, error));
  EXPECT_EQ(error, "cannot read image '" + path + "': 8 bits per pixel; only 24-bit images can be read");
}

}  // namespace
}  // namespace quorva
