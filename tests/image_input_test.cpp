#include "inputs/image_input.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>

#include "support/bmp_writer.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

ColourImage image_of(const test::RgbImage& picture) {
  ColourImage image;
  image.Allocate(picture.width, picture.height);
  std::copy(picture.rgb.begin(), picture.rgb.end(), image.rgb.begin());
  return image;
}

TEST(Transpose, ReflectsAboutTheMainDiagonal) {
  const test::RgbImage picture = test::patterned_image(5, 3, 11);
  ColourImage t = image_of(picture);
  ASSERT_TRUE(transpose(t));
  ASSERT_EQ(t.width, 3);
  ASSERT_EQ(t.height, 5);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      for (int c = 0; c < 3; ++c) EXPECT_EQ(t.at(y, x)[c], picture.at(x, y)[c]);
    }
  }
  // The top-right pixel of the landscape image is the bottom-left one of the portrait result.
  EXPECT_EQ(t.rgb[3 * 3 * 4], picture.at(4, 0)[0]);
}

// Transposes `image` with room for only a few megabytes more than the process holds, and exits with 0 when
// that fails and leaves the image as it was.
[[noreturn]] void transpose_with_little_memory(ColourImage& image) {
  long pages = 0;
  std::ifstream statm("/proc/self/statm");
  if (!(statm >> pages)) pages = 0;
  const rlim_t bytes = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (16 << 20);
  const rlimit limit{bytes, bytes};
  setrlimit(RLIMIT_AS, &limit);
  const bool turned = transpose(image);
  std::_Exit(!turned && image.width == 4096 && image.rgb.size() == std::size_t{3} * 4096 * 1024 ? 0 : 1);
}

TEST(TransposeDeathTest, MemoryThatRunsOutIsAFailureNotACrash) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space, so no limit can apply";
#endif
  ColourImage wide;
  ASSERT_TRUE(wide.Allocate(4096, 1024));  // 48 MiB
  EXPECT_EXIT(transpose_with_little_memory(wide), testing::ExitedWithCode(0), "");
}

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
