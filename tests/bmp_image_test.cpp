/*
 * These tests check how BmpImage reads and writes 24-bit uncompressed BMP files stored bottom row
 * first. They cover row padding to whole 4-byte words, the header fields Save writes, and how Load
 * turns blue-green-red rows into red-green-blue rows with the top row first. They also check that
 * Load refuses damaged or unsupported files and reports a reason string. The test writer's options
 * each change one header field, add a gap or cut the output short. Pipe cases feed the same bytes
 * through a path that cannot seek and whose size is unknown.
 */
#include "images/bmp_image.h"

#include <gtest/gtest.h>

#include "support/bmp_writer.h"
#include "support/pipe_feed.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using test::BmpFileOptions;
using test::RgbImage;

// Load's result is compared against these bytes, so both must be packed RGB rows with no padding
// and the top row first.
std::vector<std::uint8_t> pixels_of(const RgbImage& image) { return image.rgb; }

class BmpImageTest : public testing::Test {
 protected:
  // Each test gets its own directory, so files with the same name in different tests do not
  // collide.
  test::TempDir dir_;
};

// pad is the number of bytes that lift 3 * width up to a multiple of 4: width 5 gives 15 bytes, so
// pad is 1.
struct PaddingCase {
  int width;
  int pad;
};

class BmpPaddingTest : public BmpImageTest, public testing::WithParamInterface<PaddingCase> {};

TEST_P(BmpPaddingTest, RowsFillWholeWordsBothWays) {
  const PaddingCase c = GetParam();
  EXPECT_EQ(bmp_row_padding(c.width), c.pad);

  BmpImage image;
  ASSERT_TRUE(image.Allocate(c.width, 3));
  // The bytes i * 7 + 1 differ from their neighbours, so the round trip would fail if pad bytes
  // leaked into the pixels or rows shifted.
  for (std::size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<std::uint8_t>(i * 7 + 1);
  const std::string path = dir_.file("padded.bmp");
  ASSERT_TRUE(image.Save(path));
  const auto bytes = test::read_file(path);
  // 54 header bytes plus 3 file rows; for width 2 this is 54 + 3 * (6 + 2) = 78.
  EXPECT_EQ(bytes.size(), 54u + 3u * (3u * c.width + c.pad));

  BmpImage loaded;
  ASSERT_TRUE(loaded.Load(path));
  EXPECT_EQ(loaded.width, c.width);
  EXPECT_EQ(loaded.height, 3);
  EXPECT_EQ(loaded.pixels, image.pixels);
}

INSTANTIATE_TEST_SUITE_P(Widths, BmpPaddingTest,
                         testing::Values(PaddingCase{1, 1}, PaddingCase{2, 2}, PaddingCase{3, 3},
                                         PaddingCase{4, 0}, PaddingCase{5, 1}));

TEST_F(BmpImageTest, SaveWritesTheHeaderAndBottomRowFirstInBlueGreenRed) {
  BmpImage image;
  ASSERT_TRUE(image.Allocate(3, 2));
  // row_ptrs[0] is the top row in memory, and each pixel is stored red, green, blue.
  image.row_ptrs[0][0] = 10;  // top-left pixel: red 10, green 20, blue 30
  image.row_ptrs[0][1] = 20;
  image.row_ptrs[0][2] = 30;
  image.row_ptrs[1][0] = 40;  // bottom-left: red 40
  const std::string path = dir_.file("small.bmp");
  ASSERT_TRUE(image.Save(path));
  const auto b = test::read_file(path);
  // A 3-pixel row is 9 bytes plus 3 pad bytes, so 54 + 2 * 12 = 78.
  ASSERT_EQ(b.size(), 78u);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  // Header fields are little-endian, so the low two bytes carry the size.
  EXPECT_EQ(b[2] | b[3] << 8, 78);  // file size
  EXPECT_EQ(b[10], 54);             // pixel data offset
  EXPECT_EQ(b[14], 40);             // information header size
  EXPECT_EQ(b[18], 3);              // width
  EXPECT_EQ(b[22], 2);              // height
  EXPECT_EQ(b[26], 1);              // planes
  EXPECT_EQ(b[28], 24);             // bits per pixel
  // The bottom row comes first: its first pixel is blue 0, green 0, red 40.
  EXPECT_EQ(b[54], 0);
  // Bytes 54 to 56 are the bottom-left pixel stored blue, green, red, so red 40 lands at 56.
  EXPECT_EQ(b[56], 40);
  // The top row is the last row of the file, its pad bytes zero.
  EXPECT_EQ(b[66], 30);
  EXPECT_EQ(b[67], 20);
  EXPECT_EQ(b[68], 10);
  EXPECT_EQ(b[75] | b[76] | b[77], 0);
}

TEST_F(BmpImageTest, LoadDeliversRedGreenBlueWithTheTopRowFirst) {
  RgbImage picture = test::patterned_image(7, 5, 3);
  const std::string path = dir_.file("pattern.bmp");
  test::write_bmp(path, picture);
  BmpImage image;
  ASSERT_TRUE(image.Load(path));
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.height, 5);
  EXPECT_EQ(image.pixels, pixels_of(picture));
  // Row 4 is the bottom row, and offset 3 * 6 + 1 is the second byte of its seventh pixel.
  EXPECT_EQ(image.row_ptrs[4][3 * 6 + 1], picture.at(6, 4)[1]);
}

TEST_F(BmpImageTest, ReadsPixelsFromTheStatedOffset) {
  RgbImage picture = test::patterned_image(6, 4, 8);
  BmpFileOptions options;
  // The pixels start 70 bytes after the header, so Load must follow the offset field and not
  // assume 54.
  options.gap_after_header = 70;
  const std::string path = dir_.file("gap.bmp");
  test::write_bmp(path, picture, options);
  BmpImage image;
  ASSERT_TRUE(image.Load(path));
  EXPECT_EQ(image.pixels, pixels_of(picture));
}

TEST_F(BmpImageTest, TheLastRowMayGoWithoutItsPadding) {
  RgbImage picture = test::patterned_image(5, 4, 2);
  BmpFileOptions options;
  // Rows are 16 bytes (15 + 1 pad) and there are 4 of them; keeping 54 + 48 + 15 bytes drops only
  // the last row's pad byte.
  options.keep_bytes = 54 + 3 * 16 + 15;
  const std::string path = dir_.file("unpadded.bmp");
  test::write_bmp(path, picture, options);
  BmpImage image;
  ASSERT_TRUE(image.Load(path));
  EXPECT_EQ(image.pixels, pixels_of(picture));
}

struct RefusalCase {
  const char* what;
  BmpFileOptions options;
  const char* reason_contains;
};

class BmpRefusalTest : public BmpImageTest, public testing::WithParamInterface<RefusalCase> {};

// Each case changes one default option; the lambdas capture nothing, so they convert to this
// function pointer.
BmpFileOptions with(void (*change)(BmpFileOptions&)) {
  BmpFileOptions options;
  change(options);
  return options;
}

TEST_P(BmpRefusalTest, RefusesTheFileAndLeavesTheImageAsItWas) {
  const RefusalCase& c = GetParam();
  const std::string path = dir_.file("refused.bmp");
  test::write_bmp(path, test::uniform_image(5, 4, 1, 2, 3), c.options);

  BmpImage image;
  // A 2×2 image marked with 77 shows whether a failed Load wrote anything into it.
  ASSERT_TRUE(image.Allocate(2, 2));
  image.pixels[0] = 77;
  std::string why;
  EXPECT_FALSE(image.Load(path, &why)) << c.what;
  EXPECT_NE(why.find(c.reason_contains), std::string::npos) << why;
  EXPECT_EQ(image.width, 2);
  EXPECT_EQ(image.height, 2);
  EXPECT_EQ(image.pixels[0], 77);
}

// With offset 100 in a 118-byte file, 18 bytes of the 63 remain, so 45 are missing; cut short
// keeps 22 bytes, so 41 are missing.
INSTANTIATE_TEST_SUITE_P(
    Faults, BmpRefusalTest,
    testing::Values(
        RefusalCase{"8 bits", with([](BmpFileOptions& o) { o.bits_per_pixel = 8; }), "8 bits"},
        RefusalCase{"16 bits", with([](BmpFileOptions& o) { o.bits_per_pixel = 16; }), "16 bits"},
        RefusalCase{"32 bits", with([](BmpFileOptions& o) { o.bits_per_pixel = 32; }), "32 bits"},
        RefusalCase{"compressed", with([](BmpFileOptions& o) { o.compression = 1; }), "compressed"},
        RefusalCase{"signature", with([](BmpFileOptions& o) { o.signature = 0x4d42 + 1; }), "BM"},
        RefusalCase{"top-down", with([](BmpFileOptions& o) { o.negative_height = true; }), "negative"},
        RefusalCase{"short header", with([](BmpFileOptions& o) { o.keep_bytes = 53; }),
                    "shorter than a BMP header"},
        RefusalCase{"OS/2 header", with([](BmpFileOptions& o) { o.info_header_bytes = 12; }),
                    "BMP with a 12-byte header (OS/2), not supported"},
        RefusalCase{"unknown header", with([](BmpFileOptions& o) { o.info_header_bytes = 20; }),
                    "BMP with a 20-byte header, not a known kind"},
        // The 5 × 4 image has rows of 16 bytes: 63 bytes of pixel data, 118 bytes in all.
        RefusalCase{"header only", with([](BmpFileOptions& o) { o.keep_bytes = 54; }),
                    "63 bytes of pixel data are missing: the header claims 5 x 4 pixels"},
        RefusalCase{"cut short", with([](BmpFileOptions& o) { o.keep_bytes = 54 + 16 + 6; }),
                    "41 bytes of pixel data are missing: the header claims 5 x 4 pixels"},
        RefusalCase{"offset in header", with([](BmpFileOptions& o) { o.pixel_offset = 40; }),
                    "the pixel data offset (40) lies inside the header (54 bytes)"},
        RefusalCase{"offset past end", with([](BmpFileOptions& o) { o.pixel_offset = 1000; }),
                    "the pixel data offset (1000) lies past the end of the file (118 bytes)"},
        RefusalCase{"offset near end", with([](BmpFileOptions& o) { o.pixel_offset = 100; }),
                    "45 bytes of pixel data are missing"}));

// Through a pipe nothing can seek and the size is unknown: the reader skips by reading and finds out what
// is missing at the end of the data.
class BmpPipeRefusalTest : public BmpImageTest, public testing::WithParamInterface<RefusalCase> {};

// The same reasons must come out when Load can only read forward and learns the length only at the
// end of the data.
TEST_P(BmpPipeRefusalTest, RefusesThroughAPipeAsFromAFile) {
  const RefusalCase& c = GetParam();
  const test::PipeFeed feed(test::encode_bmp(test::uniform_image(5, 4, 1, 2, 3), c.options));
  BmpImage image;
  std::string why;
  EXPECT_FALSE(image.Load(feed.path(), &why)) << c.what;
  EXPECT_NE(why.find(c.reason_contains), std::string::npos) << why;
  // A fresh image stays empty after a refusal.
  EXPECT_TRUE(image.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BmpPipeRefusalTest,
    testing::Values(RefusalCase{"cut short", with([](BmpFileOptions& o) { o.keep_bytes = 54 + 16 + 6; }),
                                "41 bytes of pixel data are missing: the header claims 5 x 4 pixels"},
                    RefusalCase{"offset past end", with([](BmpFileOptions& o) { o.pixel_offset = 1000; }),
                                "the pixel data offset (1000) lies past the end of the file (118 bytes)"}));

// The 5000-byte gap has to be skipped by reading, and the result must match the file case.
TEST_F(BmpImageTest, ReadsThroughAPipeWhatItReadsFromTheFile) {
  RgbImage picture = test::patterned_image(7, 5, 9);
  BmpFileOptions options;
  options.gap_after_header = 5000;  // more than one read of skipped bytes
  const test::PipeFeed feed(test::encode_bmp(picture, options));
  BmpImage image;
  std::string why;
  ASSERT_TRUE(image.Load(feed.path(), &why)) << why;
  EXPECT_EQ(image.width, 7);
  EXPECT_EQ(image.pixels, pixels_of(picture));
}

// Load has to refuse from the header's dimensions alone, without allocating memory for them.
TEST_F(BmpImageTest, RefusesHugeDimensionsBeforeAllocating) {
  // A 60-byte file that claims 100000 × 100000 pixels.
  auto bytes = test::encode_bmp(test::uniform_image(1, 1, 0, 0, 0));
  bytes.resize(60);
  // Width is at offset 18 and height at offset 22; three little-endian bytes are enough to hold
  // 100000.
  for (int field : {18, 22}) {
    bytes[field] = 0xa0;  // 100000 = 0x186a0
    bytes[field + 1] = 0x86;
    bytes[field + 2] = 0x01;
  }
  const std::string path = dir_.file("huge.bmp");
  test::write_file(path, bytes);
  BmpImage image;
  std::string why;
  EXPECT_FALSE(image.Load(path, &why));
  EXPECT_NE(why.find("100000 x 100000"), std::string::npos) << why;
  EXPECT_TRUE(image.pixels.empty());
}

TEST_F(BmpImageTest, AMissingFileOrADirectoryIsRefusedWithTheRealReason) {
  // The reason is compared exactly, so Load must pass on the system's error text for a missing
  // file and for a directory.
  for (auto [path, reason] : {std::pair{dir_.file("absent.bmp"), "No such file or directory"},
                              std::pair{dir_.path(), "is a directory"}}) {
    BmpImage image;
    std::string why;
    EXPECT_FALSE(image.Load(path, &why));
    EXPECT_EQ(why, reason);
    EXPECT_EQ(image.width, 0);
    EXPECT_TRUE(image.pixels.empty());
  }
}

// Each row is 8000 * 3 = 24000 bytes, a multiple of 4 with no padding, and 8000 rows come to
// 192000000 bytes.
TEST_F(BmpImageTest, ALyingHeaderIsRefusedWithTheBytesItLacks) {
  // A 54-byte file that claims 8000 × 8000 pixels (192 MB of pixel data).
  auto bytes = test::encode_bmp(test::uniform_image(8000, 1, 0, 0, 0));
  bytes.resize(54);
  // Only the height is patched; the encoded 8000×1 image already set the width to 8000.
  bytes[22] = 0x40;  // 8000 = 0x1f40
  bytes[23] = 0x1f;
  const std::string path = dir_.file("liar.bmp");
  test::write_file(path, bytes);
  BmpImage image;
  std::string why;
  EXPECT_FALSE(image.Load(path, &why));
  EXPECT_EQ(why, "192000000 bytes of pixel data are missing: the header claims 8000 x 8000 pixels");
}

// A 3×4 image is 36 bytes with rows 9 bytes apart, so row 2 starts at 18: memory rows carry no
// padding.
TEST(BmpImage, AllocateGivesZeroedRowsAndRefusesImpossibleSizes) {
  BmpImage image;
  ASSERT_TRUE(image.Allocate(3, 4));
  EXPECT_EQ(image.pixels, std::vector<std::uint8_t>(36, 0));
  ASSERT_EQ(image.row_ptrs.size(), 4u);
  EXPECT_EQ(image.row_ptrs[2], image.pixels.data() + 18);
  // Negative sizes and sides above kMaxSide are refused, and after these refused calls the image
  // holds no pixels.
  EXPECT_FALSE(image.Allocate(-1, 4));
  EXPECT_FALSE(image.Allocate(BmpImage::kMaxSide + 1, 1));
  EXPECT_TRUE(image.pixels.empty());
}

// With one pixel per row, SwapRedBlue swaps bytes 0 and 2 of each row and FlipVertical reverses
// the order of the rows.
TEST(BmpImage, SwapAndFlipRearrangeBytesAndRows) {
  BmpImage image;
  ASSERT_TRUE(image.Allocate(1, 3));
  const std::uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  std::copy(std::begin(bytes), std::end(bytes), image.pixels.begin());
  image.SwapRedBlue();
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 9, 8, 7}));
  image.FlipVertical();
  EXPECT_EQ(image.pixels, (std::vector<std::uint8_t>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
  // Release empties both the pixel bytes and the row pointers into them.
  image.Release();
  EXPECT_TRUE(image.pixels.empty());
  EXPECT_TRUE(image.row_ptrs.empty());
}

}  // namespace
}  // namespace quorva
