// Both eyes from one file: frame layouts, MPO files, multi-view OpenEXR, and `auto`.
#include "inputs/stereo_input.h"

#include <gtest/gtest.h>

#include <cstring>

#include "inputs/image_input.h"
#include "support/bmp_writer.h"
#include "support/image_file_writer.h"
#include "support/mpo_writer.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using OIIO::TypeDesc;

// Two different eyes and their side-by-side and over-under frames, 8-bit.
struct Eyes {
  // Two patterns from different seeds, so a swap or a mix-up of the eyes shows in the pixels.
  test::RgbImage left = test::patterned_image(8, 6, 1);
  test::RgbImage right = test::patterned_image(8, 6, 2);
};

// A frame as wide as both eyes together, with a row of each eye copied side by side, three samples
// per pixel.
test::RgbImage side_by_side(const test::RgbImage& a, const test::RgbImage& b) {
  test::RgbImage frame = test::uniform_image(a.width + b.width, a.height, 0, 0, 0);
  for (int y = 0; y < a.height; ++y) {
    std::copy_n(a.at(0, y), 3 * a.width, frame.at(0, y));
    std::copy_n(b.at(0, y), 3 * b.width, frame.at(a.width, y));
  }
  return frame;
}

// Because rgb is row-major, appending b's samples stacks it beneath a; the two must have the same
// width.
test::RgbImage over_under(const test::RgbImage& a, const test::RgbImage& b) {
  test::RgbImage frame = a;
  frame.height += b.height;
  frame.rgb.insert(frame.rgb.end(), b.rgb.begin(), b.rgb.end());
  return frame;
}

// Compares sizes first, then every sample; an ASSERT here ends only this helper, not the calling
// test.
void expect_pixels(const ColourImage& image, const test::RgbImage& expected, const char* what) {
  ASSERT_EQ(image.width, expected.width) << what;
  ASSERT_EQ(image.height, expected.height) << what;
  for (std::size_t i = 0; i < expected.rgb.size(); ++i) {
    ASSERT_EQ(image.rgb[i], expected.rgb[i]) << what << " sample " << i;
  }
}

class StereoInputTest : public testing::Test {
 protected:
  // Writes the 8-bit form of the image and returns its path inside the temporary directory.
  std::string write(const std::string& name, const test::RgbImage& image) {
    std::string path = dir_.file(name);
    std::string error;
    EXPECT_TRUE(test::write_image_file(path, {test::stored_8bit(image)}, error)) << error;
    return path;
  }
  // Single-file read: the second path is empty, and the results land in left_, right_ and error_.
  bool read(const std::string& path, StereoLayout layout, bool swap = false) {
    return read_eye_images(path, "", layout, swap, left_, right_, error_);
  }

  test::TempDir dir_;
  Eyes eyes_;
  ColourImage left_;
  ColourImage right_;
  std::string error_;
};

TEST_F(StereoInputTest, FrameLayoutsGiveTheEyesAndSwapExchangesThem) {
  const std::string sbs = write("pair.png", side_by_side(eyes_.left, eyes_.right));
  const std::string ou = write("pair.tif", over_under(eyes_.left, eyes_.right));
  ASSERT_TRUE(read(sbs, StereoLayout::kSideBySide)) << error_;
  expect_pixels(left_, eyes_.left, "sbs left");
  expect_pixels(right_, eyes_.right, "sbs right");
  // Over-under with swap set, so the top half must come back as the right eye.
  ASSERT_TRUE(read(ou, StereoLayout::kOverUnder, true)) << error_;
  expect_pixels(left_, eyes_.right, "ou swapped left");
  expect_pixels(right_, eyes_.left, "ou swapped right");
}

TEST_F(StereoInputTest, AFrameThatDoesNotSplitEvenlyIsRefused) {
  // A width of 9 cannot be halved, so the split must be refused with that reason.
  const std::string odd = write("odd.png", test::patterned_image(9, 4, 3));
  EXPECT_FALSE(read(odd, StereoLayout::kSideBySideHalf));
  EXPECT_EQ(error_,
            "cannot split '" + odd +
                "' into two eyes: its width of 9 pixels does not split evenly into two eyes side by side");
}

TEST_F(StereoInputTest, TwoFilesOfDifferentSizesAreRefused) {
  const std::string a = write("a.png", eyes_.left);
  const std::string b = write("b.png", test::patterned_image(6, 8, 1));
  EXPECT_FALSE(read_eye_images(a, b, StereoLayout::kTwoFiles, false, left_, right_, error_));
  EXPECT_EQ(error_, "the images are not the same size: '" + a + "' is 8 x 6 pixels, '" + b + "' is 6 x 8");
}

class MpoFileTest : public StereoInputTest {
 protected:
  // Both eyes are written as JPEGs and their bytes read back, so that MPO files can be assembled
  // from them.
  void SetUp() override {
    jpeg_left_ = test::read_file(write("left.jpg", eyes_.left));
    jpeg_right_ = test::read_file(write("right.jpg", eyes_.right));
  }
  std::string write_mpo(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    test::write_file(dir_.file(name), bytes);
    return dir_.file(name);
  }
  std::vector<std::uint8_t> jpeg_left_;
  std::vector<std::uint8_t> jpeg_right_;
};

// The eyes of an MPO file are the two JPEGs it was assembled from, decoded the same way.
TEST_F(MpoFileTest, GivesBothJpegsAsTheEyes) {
  ColourImage expected_left;
  ColourImage expected_right;
  // JPEG is lossy, so the expected eyes are the decoded JPEGs rather than the patterns they were
  // made from.
  ASSERT_TRUE(read_image(dir_.file("left.jpg"), expected_left, error_)) << error_;
  ASSERT_TRUE(read_image(dir_.file("right.jpg"), expected_right, error_)) << error_;
  const std::string mpo = write_mpo("camera.mpo", test::assemble_mpo({jpeg_left_, jpeg_right_}));
  // kAuto must recognise the MPO on its own and give the same eyes as kMpo.
  for (StereoLayout layout : {StereoLayout::kMpo, StereoLayout::kAuto}) {
    ASSERT_TRUE(read(mpo, layout)) << error_;
    EXPECT_EQ(left_.rgb, expected_left.rgb);
    EXPECT_EQ(right_.rgb, expected_right.rgb);
    EXPECT_NE(left_.rgb, right_.rgb);
  }
}

TEST_F(MpoFileTest, RefusesFilesThatAreNotWhatTheIndexSays) {
  std::vector<std::uint8_t> cut_second = test::assemble_mpo({jpeg_left_, jpeg_right_});
  test::MpoLayout at;
  // at receives where the index entries start in the assembled bytes.
  const std::vector<std::uint8_t> whole = test::assemble_mpo({jpeg_left_, jpeg_right_}, false, &at);
  std::vector<std::uint8_t> short_second = whole;
  // The second image's entry claims only its first 100 bytes: a JPEG cut short.
  for (int i = 0; i < 4; ++i)
    short_second[at.entries_at + 16 + 4 + i] = static_cast<std::uint8_t>(100 >> (8 * i));
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    StereoLayout layout;
    std::string reason;
  };
  const Case cases[] = {
      {"single.mpo", test::assemble_mpo({jpeg_left_}), StereoLayout::kMpo,
       "the multi-picture file holds no second image"},
      {"plain.jpg", jpeg_left_, StereoLayout::kMpo,
       "no multi-picture index (an APP2 \"MPF\" segment) before the image data"},
      {"outside.mpo", std::vector<std::uint8_t>(whole.begin(), whole.end() - 10), StereoLayout::kMpo,
       "the multi-picture index points outside the file"},
      {"short.mpo", short_second, StereoLayout::kMpo, "the second image: "},
  };
  for (const Case& c : cases) {
    const std::string path = write_mpo(c.name, c.bytes);
    EXPECT_FALSE(read(path, c.layout)) << c.name;
    // rfind with position 0 checks that the message starts with this prefix.
    EXPECT_EQ(error_.rfind("cannot read image '" + path + "': " + c.reason, 0), 0u) << error_;
    // The message must name the user's file and no internal in-memory name.
    EXPECT_EQ(error_.find("memory."), std::string::npos) << "a file the user never gave: " << error_;
  }
}

// Views named left and right, as parts or as channels of the default view and "right.*".
TEST_F(StereoInputTest, MultiViewExrGivesItsViewsUnderAuto) {
  test::StoredImage left = test::stored_linear_float(eyes_.left, TypeDesc::HALF);
  test::StoredImage right = test::stored_linear_float(eyes_.right, TypeDesc::HALF);
  left.attributes.emplace_back("view", "left");
  right.attributes.emplace_back("view", "right");
  std::string error;
  // The parts are written with right first, so the reader must go by the view attribute and not by
  // the order of the parts.
  ASSERT_TRUE(test::write_image_file(dir_.file("parts.exr"), {right, left}, error)) << error;

  test::StoredImage both = test::stored_linear_float(eyes_.left, TypeDesc::HALF);
  both.channels = 6;
  // Unprefixed channels belong to the default view, which is the first name in multiView (left),
  // and the "right." channels belong to the right view.
  both.channel_names = {"R", "G", "B", "right.R", "right.G", "right.B"};
  both.bytes.clear();
  const test::StoredImage r = test::stored_linear_float(eyes_.right, TypeDesc::HALF);
  const test::StoredImage l = test::stored_linear_float(eyes_.left, TypeDesc::HALF);
  for (std::size_t p = 0; p < l.bytes.size(); p += 12) {
    both.bytes.insert(both.bytes.end(), l.bytes.data() + p, l.bytes.data() + p + 12);
    both.bytes.insert(both.bytes.end(), r.bytes.data() + p, r.bytes.data() + p + 12);
  }
  const char* views[] = {"left", "right"};
  both.attributes.emplace_back("multiView", TypeDesc(TypeDesc::STRING, 2), 1, views);
  ASSERT_TRUE(test::write_image_file(dir_.file("channels.exr"), {both}, error)) << error;

  for (const char* name : {"parts.exr", "channels.exr"}) {
    ASSERT_TRUE(read(dir_.file(name), StereoLayout::kAuto)) << name << ": " << error_;
    ASSERT_EQ(left_.width, 8) << name;
    for (std::size_t i = 0; i < eyes_.left.rgb.size(); ++i) {
      // A tolerance of half a level allows for the round trip through half floats.
      ASSERT_NEAR(left_.rgb[i], eyes_.left.rgb[i], 0.5) << name << " left " << i;
      ASSERT_NEAR(right_.rgb[i], eyes_.right.rgb[i], 0.5) << name << " right " << i;
    }
  }
}

TEST_F(StereoInputTest, AutoTakesTwiceSixteenByNineAsSideBySideAndOtherwiseSaysItCannotTell) {
  const test::RgbImage half_left = test::patterned_image(16, 9, 1);
  const test::RgbImage half_right = test::patterned_image(16, 9, 2);
  // A frame of 32 x 9 is twice 16:9, so auto takes it as side by side.
  ASSERT_TRUE(read(write("wide.png", side_by_side(half_left, half_right)), StereoLayout::kAuto)) << error_;
  expect_pixels(left_, half_left, "auto left");
  expect_pixels(right_, half_right, "auto right");
  const std::string frame = write("frame.png", half_left);
  EXPECT_FALSE(read(frame, StereoLayout::kAuto));
  // A plain 16 x 9 frame fits no rule, so auto refuses it and lists the layouts that can be given.
  EXPECT_EQ(error_, "cannot tell the stereo layout of '" + frame +
                        "' (16 x 9 pixels, not an MPO or multi-view file); give --layout sbs, sbs-half, ou, "
                        "ou-half or mpo");
}

}  // namespace
}  // namespace quorva
