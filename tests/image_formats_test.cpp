// Every format read through OpenImageIO, against the BMP of the same pixels and the conversion rules.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "inputs/image_input.h"
#include "quorvagpu/quorvagpu.h"
#include "quorvagpu/viewing_geometry.h"
#include "support/bmp_writer.h"
#include "support/image_file_writer.h"
#include "support/seeded_values.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using OIIO::ParamValue;
using OIIO::TypeDesc;

// The scene with a dark bar that only the right eye sees, which the checks must flag.
test::RgbImage with_dark_bar(test::RgbImage image) {
  for (int y = 50; y < 70; ++y) {
    for (int x = 40; x < 44; ++x) std::fill_n(image.at(x, y), 3, 0);
  }
  return image;
}

struct Counts {
  int lumcolor = 0;
  int contour = 0;
};

// The two checks as the program runs them, at -d 640.
Counts check_counts(ColourImage a, ColourImage b) {
  static const bool device = InitCUDA_Export();
  EXPECT_TRUE(device);
  const ViewingGeometry g = compute_viewing_geometry(640, 1.0f);
  EXPECT_TRUE(
      Malloc_Binocular_Compare_cuda_Export(a.width, a.height, g.windowsize, g.endlevel, g.startlevel));
  Counts counts;
  counts.lumcolor = Binocular_LumColorCompare_cuda_Export(a.rgb.data(), b.rgb.data(), 25.0f);
  if (counts.lumcolor == 0) {
    counts.contour =
        Binocular_ContourCompare_cuda_Export(a.rgb.data(), b.rgb.data(), 160.0f, 6.5f, 2.3f, 2, true);
  }
  FreeSpace_cuda_Export();
  return counts;
}

ColourImage read_ok(const std::string& path) {
  ColourImage image;
  std::string error;
  EXPECT_TRUE(read_image(path, image, error)) << error;
  return image;
}

std::string read_error(const std::string& path) {
  ColourImage image;
  std::string error;
  EXPECT_FALSE(read_image(path, image, error)) << path;
  return error;
}

void write_ok(const std::string& path, const test::StoredImage& image,
              const std::vector<ParamValue>& output = {}) {
  std::string error;
  ASSERT_TRUE(test::write_image_file(path, {image}, error, output)) << path << ": " << error;
}

struct FormatCase {
  const char* name;
  const char* extension;
  test::StoredImage (*store)(const test::RgbImage&);
  std::vector<ParamValue> output;
  float tolerance;  // 0: the same floats as the BMP, bit for bit
};

std::vector<FormatCase> format_cases() {
  const auto u8 = [](const test::RgbImage& i) { return test::stored_8bit(i); };
  const auto u16 = [](const test::RgbImage& i) { return test::stored_16bit(i); };
  const auto half = [](const test::RgbImage& i) { return test::stored_linear_float(i, TypeDesc::HALF); };
  const auto full = [](const test::RgbImage& i) { return test::stored_linear_float(i, TypeDesc::FLOAT); };
  return {
      {"png8", ".png", u8, {}, 0.0f},
      {"png16", ".png", u16, {}, 0.0f},
      {"tiff8", ".tif", u8, {}, 0.0f},
      {"tiff16", ".tif", u16, {}, 0.0f},
      {"dpx8", ".dpx", u8, {}, 0.0f},
      {"dpx16", ".dpx", u16, {}, 0.0f},
      {"webp_lossless", ".webp", u8, {ParamValue("compression", "lossless")}, 0.0f},
      {"jpeg100",
       ".jpg",
       u8,
       {ParamValue("compression", "jpeg:100"), ParamValue("jpeg:subsampling", "4:4:4")},
       3.0f},
      {"exr_half", ".exr", half, {}, 0.5f},
      {"exr_float", ".exr", full, {}, 0.05f},
  };
}

// The pair as BMP files, read and checked once for the whole table.
struct BmpReference {
  test::RgbImage left = test::soft_scene(126, 168, 0);
  test::RgbImage right = with_dark_bar(left);
  ColourImage left_read;
  ColourImage right_read;
  Counts counts;
};

const BmpReference& bmp_reference() {
  static const BmpReference reference = [] {
    BmpReference r;
    test::TempDir dir;
    test::write_bmp(dir.file("left.bmp"), r.left);
    test::write_bmp(dir.file("right.bmp"), r.right);
    r.left_read = read_ok(dir.file("left.bmp"));
    r.right_read = read_ok(dir.file("right.bmp"));
    r.counts = check_counts(r.left_read, r.right_read);
    return r;
  }();
  return reference;
}

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesTheBmpFloatsAndCounts) {
  const FormatCase& c = GetParam();
  const BmpReference& bmp = bmp_reference();
  ASSERT_EQ(bmp.counts.lumcolor, 0);
  ASSERT_GT(bmp.counts.contour, 0) << "the dark bar must be flagged";

  test::TempDir dir;
  const std::string left_path = dir.file(std::string("left") + c.extension);
  const std::string right_path = dir.file(std::string("right") + c.extension);
  write_ok(left_path, c.store(bmp.left), c.output);
  write_ok(right_path, c.store(bmp.right), c.output);
  const ColourImage left = read_ok(left_path);
  const ColourImage right = read_ok(right_path);
  ASSERT_EQ(left.width, 126);
  ASSERT_EQ(left.height, 168);
  ASSERT_EQ(right.rgb.size(), bmp.right_read.rgb.size());
  if (c.tolerance == 0.0f) {
    EXPECT_TRUE(test::same_floats(left.rgb, bmp.left_read.rgb));
    EXPECT_TRUE(test::same_floats(right.rgb, bmp.right_read.rgb));
  }
  float worst = 0.0f;
  for (std::size_t i = 0; i < left.rgb.size(); ++i) {
    worst = std::max({worst, std::abs(left.rgb[i] - bmp.left_read.rgb[i]),
                      std::abs(right.rgb[i] - bmp.right_read.rgb[i])});
  }
  EXPECT_LE(worst, c.tolerance);

  const Counts counts = check_counts(left, right);
  EXPECT_EQ(counts.lumcolor, bmp.counts.lumcolor);
  EXPECT_EQ(counts.contour, bmp.counts.contour);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTable, testing::ValuesIn(format_cases()),
                         [](const testing::TestParamInfo<FormatCase>& info) { return info.param.name; });

TEST(SixteenBitSamples, AreScaledTo255AsFloatsNotRoundedTo8Bits) {
  test::TempDir dir;
  const std::uint16_t values[6] = {0, 1, 257, 1000, 32768, 65535};
  test::StoredImage image{2, 1, 3, TypeDesc::UINT16, std::vector<unsigned char>(12), {}, {}};
  std::memcpy(image.bytes.data(), values, sizeof values);
  write_ok(dir.file("wide.png"), image);
  const ColourImage read = read_ok(dir.file("wide.png"));
  ASSERT_EQ(read.rgb.size(), 6u);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read.rgb[i], float(values[i] * 255) / 65535.0f) << values[i];
  EXPECT_NE(read.rgb[3], std::round(read.rgb[3]));
}

// One pixel of each stored channel layout: grey, grey with alpha, colour with alpha, a palette (GIF).
// Alpha never counts.
TEST(ChannelLayouts, GreyFillsAllThreeAndAlphaIsIgnored) {
  struct Case {
    const char* name;
    std::vector<unsigned char> samples;  // one pixel
    std::vector<std::string> channels;
    float expected[3];
  };
  const Case cases[] = {
      {"grey.png", {77}, {"Y"}, {77, 77, 77}},
      {"grey_alpha.png", {77, 0}, {"Y", "A"}, {77, 77, 77}},
      {"rgba.png", {10, 20, 30, 0}, {"R", "G", "B", "A"}, {10, 20, 30}},
      {"rgba.tif", {10, 20, 30, 128}, {"R", "G", "B", "A"}, {10, 20, 30}},
      {"palette.gif", {200, 100, 50}, {"R", "G", "B"}, {200, 100, 50}},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const int n = static_cast<int>(c.samples.size());
    test::StoredImage image{1, 1, n, TypeDesc::UINT8, c.samples, c.channels, {}};
    if (c.channels.back() == "A") image.attributes.emplace_back("oiio:UnassociatedAlpha", 1);
    write_ok(dir.file(c.name), image);
    const ColourImage read = read_ok(dir.file(c.name));
    ASSERT_EQ(read.rgb.size(), 3u) << c.name;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(read.rgb[k], c.expected[k]) << c.name << " channel " << k;
  }
}

// Linear floats are encoded as sRGB, clamped to 0–1 and scaled; what is not a number becomes black.
TEST(FloatingPointSamples, AreEncodedAsSrgbAndClamped) {
  const float inf = std::numeric_limits<float>::infinity();
  const float values[9] = {0.0f, 0.5f, 1.0f, -1.0f, 4.0f, std::nanf(""), inf, 0.0031308f, 0.18f};
  const auto srgb = [](double v) {
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  };
  const double expected[9] = {
      0, 255 * srgb(0.5), 255, 0, 255, 0, 255, 255 * srgb(0.0031308), 255 * srgb(0.18)};
  test::TempDir dir;
  test::StoredImage image{3, 1, 3, TypeDesc::FLOAT, std::vector<unsigned char>(sizeof values), {}, {}};
  std::memcpy(image.bytes.data(), values, sizeof values);
  write_ok(dir.file("linear.exr"), image);
  const ColourImage read = read_ok(dir.file("linear.exr"));
  ASSERT_EQ(read.rgb.size(), 9u);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(read.rgb[i], expected[i], 0.02) << "sample " << values[i];
}

TEST(FloatingPointSamples, NamedSrgbAreOnlyScaled) {
  const float values[3] = {0.5f, 0.25f, 1.0f};
  test::TempDir dir;
  test::StoredImage image{1, 1, 3, TypeDesc::FLOAT, std::vector<unsigned char>(sizeof values), {}, {}};
  std::memcpy(image.bytes.data(), values, sizeof values);
  image.attributes.emplace_back("oiio:ColorSpace", "sRGB");
  write_ok(dir.file("encoded.tif"), image);
  const ColourImage read = read_ok(dir.file("encoded.tif"));
  ASSERT_EQ(read.rgb.size(), 3u);
  EXPECT_FLOAT_EQ(read.rgb[0], 127.5f);
  EXPECT_FLOAT_EQ(read.rgb[1], 63.75f);
  EXPECT_FLOAT_EQ(read.rgb[2], 255.0f);
}

// A 3 × 2 image stored with each orientation is read as it is displayed.
TEST(Orientation, IsAppliedSoThatThePairIsJudgedAsDisplayed) {
  test::RgbImage stored = test::uniform_image(3, 2, 0, 0, 0);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) stored.at(x, y)[0] = static_cast<std::uint8_t>(10 * y + x);  // red = 10y + x
  }
  struct Case {
    int orientation;
    int width;
    std::vector<int> reds;  // the displayed image's red values, row by row
  };
  const Case cases[] = {
      {1, 3, {0, 1, 2, 10, 11, 12}},  // as stored
      {2, 3, {2, 1, 0, 12, 11, 10}},  // mirrored left to right
      {3, 3, {12, 11, 10, 2, 1, 0}},  // turned half a turn
      {6, 2, {10, 0, 11, 1, 12, 2}},  // turned a quarter clockwise
      {8, 2, {2, 12, 1, 11, 0, 10}},  // turned a quarter anticlockwise
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    const std::string path = dir.file("o" + std::to_string(c.orientation) + ".tif");
    test::StoredImage image = test::stored_8bit(stored);
    image.attributes.emplace_back("Orientation", c.orientation);
    write_ok(path, image);
    const ColourImage read = read_ok(path);
    ASSERT_EQ(read.width, c.width) << c.orientation;
    ASSERT_EQ(read.rgb.size(), 18u);
    for (std::size_t i = 0; i < c.reds.size(); ++i) EXPECT_EQ(read.rgb[3 * i], c.reds[i]) << c.orientation;
  }
}

// Writes a small uncompressed TIFF and rewrites the width its header claims.
std::string tiff_claiming_width(const test::TempDir& dir, std::uint32_t claimed_width) {
  std::string path = dir.file("liar-" + std::to_string(claimed_width) + ".tif");
  write_ok(path, test::stored_8bit(test::uniform_image(4, 4, 1, 2, 3)), {ParamValue("compression", "none")});
  std::vector<std::uint8_t> bytes = test::read_file(path);
  // Little-endian: the first directory's offset at byte 4; entries of 12 bytes after a 2-byte count.
  const std::uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | std::uint32_t{bytes[7]} << 24;
  const int count = bytes[ifd] | bytes[ifd + 1] << 8;
  for (int e = 0; e < count; ++e) {
    std::uint8_t* entry = &bytes[ifd + 2 + 12 * e];
    if ((entry[0] | entry[1] << 8) != 256) continue;  // ImageWidth
    entry[2] = 4;                                     // stored as a 32-bit LONG
    entry[3] = 0;
    for (int b = 0; b < 4; ++b) entry[8 + b] = static_cast<std::uint8_t>(claimed_width >> (8 * b));
  }
  test::write_file(path, bytes);
  return path;
}

// Writes a small PNG and rewrites the size its header claims, signing the header anew so that it reads.
std::string png_claiming(const test::TempDir& dir, std::uint32_t claimed_width,
                         std::uint32_t claimed_height) {
  std::string path = dir.file("liar.png");
  write_ok(path, test::stored_8bit(test::uniform_image(4, 4, 1, 2, 3)));
  std::vector<std::uint8_t> bytes = test::read_file(path);
  // The signature (8 bytes), then the header chunk: length, "IHDR", width, height, …, and its checksum.
  constexpr std::size_t kType = 12;
  constexpr std::size_t kChecksum = kType + 4 + 13;
  for (int b = 0; b < 4; ++b) {
    bytes[kType + 4 + b] = static_cast<std::uint8_t>(claimed_width >> (24 - 8 * b));
    bytes[kType + 8 + b] = static_cast<std::uint8_t>(claimed_height >> (24 - 8 * b));
  }
  const auto checksum = static_cast<std::uint32_t>(crc32(0, &bytes[kType], 4 + 13));
  for (int b = 0; b < 4; ++b) bytes[kChecksum + b] = static_cast<std::uint8_t>(checksum >> (24 - 8 * b));
  test::write_file(path, bytes);
  return path;
}

// Writes a small DPX and rewrites the width its header claims.
std::string dpx_claiming_width(const test::TempDir& dir, std::uint32_t claimed_width) {
  std::string path = dir.file("liar.dpx");
  write_ok(path, test::stored_8bit(test::uniform_image(4, 4, 1, 2, 3)));
  std::vector<std::uint8_t> bytes = test::read_file(path);
  // Pixels per line: 4 bytes at 772, in the byte order the magic number shows ("XPDS": little-endian).
  const bool little_endian = bytes[0] == 'X';
  for (int b = 0; b < 4; ++b) {
    bytes[772 + b] = static_cast<std::uint8_t>(claimed_width >> (8 * (little_endian ? b : 3 - b)));
  }
  test::write_file(path, bytes);
  return path;
}

// Headers that claim more than the file holds (or than the program reads) are refused from the header,
// before any memory is taken for the pixels (1.5 GB of floats for the PNG's claim).
TEST(LyingHeaders, AreRefusedBeforeAnyPixelIsDecoded) {
  test::TempDir dir;
  struct Case {
    std::string path;
    std::uint64_t needs;  // bytes the claim needs; 0 when the claim is refused for its size alone
    std::string claim;
  };
  const Case cases[] = {
      {tiff_claiming_width(dir, 100000), 0,
       "100000 x 4 pixels is more than this program reads (at most 32768 per side and 134217728 in all)"},
      {tiff_claiming_width(dir, 32768), 393216,
       "the header claims 32768 x 4 pixels of 24 bits, uncompressed (393216 bytes)"},
      {dpx_claiming_width(dir, 32768), 393216,
       "the header claims 32768 x 4 pixels of 24 bits, uncompressed (393216 bytes)"},
      // Deflate shrinks nothing more than 1032 times: 8192 rows of a filter byte and 2048 bytes of one-bit
      // pixels take 16265 bytes at the least.
      {png_claiming(dir, 16384, 8192), 16265,
       "the header claims 16384 x 8192 pixels, which take at least 16265 bytes "
       "at the highest compression PNG allows"},
  };
  for (const Case& c : cases) {
    const std::uint64_t size = test::read_file(c.path).size();
    const std::string reason = c.needs == 0 ? c.claim
                                            : "at least " + std::to_string(c.needs - size) +
                                                  " bytes of pixel data are missing: " + c.claim +
                                                  ", and the file has " + std::to_string(size) + " bytes";
    EXPECT_EQ(read_error(c.path), "cannot read image '" + c.path + "': " + reason);
  }
}

// PNM files store their samples as bytes, or as decimal text; PFM files as floats. A 119-byte PPM claiming
// 10000 x 10000 pixels would take 1.2 GB of floats.
TEST(LyingHeaders, PnmFilesAreMeasuredAgainstTheirHeaders) {
  test::TempDir dir;
  struct Case {
    const char* name;
    std::string header;
    std::uint64_t least;  // bytes the claim needs
    std::string claim;    // what the header claims, as the refusal says it
  };
  const Case cases[] = {
      {"binary.ppm", "P6\n10000 10000\n255\n", 300000000,
       "the header claims 10000 x 10000 pixels of 24 bits, uncompressed (300000000 bytes)"},
      {"deep.pgm", "P5\n3000 2000\n65535\n", 12000000,
       "the header claims 3000 x 2000 pixels of 16 bits, uncompressed (12000000 bytes)"},
      {"bitmap.pbm", "P4\n10000 10000\n", 12500000,
       "the header claims 10000 x 10000 pixels of 1 bit, uncompressed (12500000 bytes)"},
      {"text.ppm", "P3\n10000 10000\n255\n", 599999999,
       "the header claims 10000 x 10000 pixels, written as text in at least 599999999 bytes"},
      {"floats.pfm", "PF\n10000 10000\n-1.0\n", 1200000000,
       "the header claims 10000 x 10000 pixels of 96 bits, uncompressed (1200000000 bytes)"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    std::vector<std::uint8_t> bytes(c.header.begin(), c.header.end());
    bytes.resize(bytes.size() + 100, '7');
    test::write_file(path, bytes);
    EXPECT_EQ(read_error(path), "cannot read image '" + path + "': at least " +
                                    std::to_string(c.least - bytes.size()) +
                                    " bytes of pixel data are missing: " + c.claim + ", and the file has " +
                                    std::to_string(bytes.size()) + " bytes")
        << c.name;
  }
}

// PFM names no colour space: its floats are linear light, encoded as sRGB as OpenEXR's are. Rows are stored
// bottom first.
TEST(FloatingPointSamples, PfmFilesAreLinearAndStoredBottomFirst) {
  const auto srgb = [](double v) {
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
  };
  const float bottom_row[3] = {0.5f, 0.18f, 1.0f};  // the colour and the grey file's pixel (0, 1)
  const float top_row[3] = {0.0f, 2.0f, 0.25f};     // its pixel (0, 0)
  test::TempDir dir;
  const auto pfm = [&](const char* name, const std::string& magic, int channels) {
    std::string text = magic + "\n1 2\n-1.0\n";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    for (const float* row : {bottom_row, top_row}) {
      const auto* raw = reinterpret_cast<const std::uint8_t*>(row);
      bytes.insert(bytes.end(), raw, raw + channels * sizeof(float));
    }
    test::write_file(dir.file(name), bytes);
    return read_ok(dir.file(name));
  };
  const ColourImage colour = pfm("colour.pfm", "PF", 3);
  ASSERT_EQ(colour.rgb.size(), 6u);
  const double expected[6] = {0, 255, 255 * srgb(0.25), 255 * srgb(0.5), 255 * srgb(0.18), 255};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(colour.rgb[i], expected[i], 0.02) << "sample " << i;
  const ColourImage grey = pfm("grey.pfm", "Pf", 1);
  ASSERT_EQ(grey.rgb.size(), 6u);
  EXPECT_NEAR(grey.rgb[0], 0.0, 0.02);
  EXPECT_NEAR(grey.rgb[3], 255 * srgb(0.5), 0.02);
  EXPECT_EQ(grey.rgb[4], grey.rgb[3]);
}

// An uncompressed palette TIFF stores one byte a pixel but is read as three channels: it must not be measured
// as if it stored them. OpenImageIO writes no palettes, so the file is put together here: 64 x 64 indices
// of 1, whose colour is (200, 100, 50), then the colour map, then the directory.
TEST(LyingHeaders, AnHonestPaletteTiffIsRead) {
  constexpr std::uint32_t kSide = 64;
  constexpr std::uint32_t kPixelsAt = 8;
  constexpr std::uint32_t kMapAt = kPixelsAt + kSide * kSide;
  constexpr std::uint32_t kDirectoryAt = kMapAt + 3 * 256 * 2;
  std::vector<std::uint8_t> bytes{'I', 'I', 42, 0};
  const auto put = [&bytes](std::uint32_t value, int count) {
    for (int b = 0; b < count; ++b) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
  };
  put(kDirectoryAt, 4);
  bytes.insert(bytes.end(), kSide * kSide, 1);
  for (const std::uint32_t colour : {200u, 100u, 50u}) {
    for (int i = 0; i < 256; ++i) put(i == 1 ? colour * 257 : 0, 2);
  }
  // Tag, type (3: 16-bit, 4: 32-bit), count, value.
  const std::uint32_t entries[][4] = {
      {256, 4, 1, kSide},       {257, 4, 1, kSide}, {258, 3, 1, 8},
      {259, 3, 1, 1},           {262, 3, 1, 3},     {273, 4, 1, kPixelsAt},
      {277, 3, 1, 1},           {278, 4, 1, kSide}, {279, 4, 1, kSide * kSide},
      {320, 3, 3 * 256, kMapAt}};
  put(std::size(entries), 2);
  for (const auto& e : entries) {
    put(e[0], 2);
    put(e[1], 2);
    put(e[2], 4);
    put(e[3], 4);
  }
  put(0, 4);
  test::TempDir dir;
  test::write_file(dir.file("palette.tif"), bytes);
  ASSERT_LT(bytes.size(), std::size_t{3} * kSide * kSide);
  const ColourImage read = read_ok(dir.file("palette.tif"));
  ASSERT_EQ(read.rgb.size(), std::size_t{3} * kSide * kSide);
  EXPECT_EQ(std::vector<float>(read.rgb.end() - 3, read.rgb.end()), (std::vector<float>{200, 100, 50}));
}

// Files cut short inside their pixel data: uncompressed ones are measured against their header before
// anything is decoded; for compressed ones the codec's own reason is passed on. Nothing else is printed.
TEST(DamagedFiles, AreRefusedWithTheirReason) {
  test::TempDir dir;
  const test::RgbImage picture = test::patterned_image(64, 64, 5);
  struct Case {
    const char* name;
    std::vector<ParamValue> output;
    const char* reason;  // within the message
  };
  const Case cases[] = {
      {"cut.png", {}, "Read error"},
      {"cut.jpg", {}, "Premature end of JPEG file"},
      {"cut.tif",
       {ParamValue("compression", "none")},
       "bytes of pixel data are missing: the header claims 64 x 64 pixels of 24 bits, "
       "uncompressed (12288 bytes)"},
      {"cut-lzw.tif", {ParamValue("compression", "lzw")}, "Read error"},
      {"cut.exr", {}, "Unexpected end of file"},
      {"cut.dpx", {}, "the pixels cannot be decoded (the file may be cut short)"},
      {"cut.webp", {}, "Couldn't decode"},
      {"cut-none.exr",
       {ParamValue("compression", "none")},
       "bytes of pixel data are missing: the header claims 64 x 64 pixels of 48 bits, "
       "uncompressed (24576 bytes)"},
  };
  for (const Case& c : cases) {
    const std::string path = dir.file(c.name);
    write_ok(path, test::stored_8bit(picture), c.output);
    std::vector<std::uint8_t> bytes = test::read_file(path);
    bytes.resize(bytes.size() * 2 / 3);
    test::write_file(path, bytes);
    testing::internal::CaptureStderr();
    const std::string error = read_error(path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
    EXPECT_EQ(error.rfind("cannot read image '" + path + "': ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(UnreadableFiles, AreNamedWithTheReason) {
  test::TempDir dir;
  test::write_file(dir.file("text.png"), {'h', 'e', 'l', 'l', 'o'});
  test::write_file(dir.file("text.xyz"), {'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(read_error(dir.file("absent.png")),
            "cannot read image '" + dir.file("absent.png") + "': No such file or directory");
  for (const char* name : {"text.png", "text.xyz"}) {
    const std::string error = read_error(dir.file(name));
    EXPECT_EQ(
        error.rfind("cannot read image '" + dir.file(name) + "': not an image this program can read (", 0),
        0u)
        << error;
  }
}

}  // namespace
}  // namespace quorva
