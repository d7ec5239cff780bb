/*
 * Tests the stereo layout helpers: parsing layout names and naming them back, cutting one frame
 * into two eyes for each layout, refusing sizes that cannot be cut, and guessing a layout from the
 * frame size alone. The split tests use a frame whose red channel encodes each pixel's position
 * while green and blue are constants. Comparing each eye's red values with a table then shows
 * exactly which source pixels each eye received and in what order.
 */
#include "inputs/stereo_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace quorva {
namespace {

// A frame whose red value at (x, y) is 10 · y + x, so that every cut shows where its pixels came from.
ColourImage numbered_frame(int width, int height) {
  ColourImage frame;
  frame.Allocate(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // For the 4 × 2 frame, pixel (2, 1) gets red 12; the values stay unique only while the width
      // is at most 10.
      frame.at(x, y)[0] = static_cast<float>(10 * y + x);
      frame.at(x, y)[1] = 1.0f;
      frame.at(x, y)[2] = 2.0f;
    }
  }
  return frame;
}

std::vector<float> reds(const ColourImage& image) {
  std::vector<float> r;
  // Reads every third float, which is the red channel of interleaved RGB pixels taken row by row.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) r.push_back(image.rgb[i]);
  return r;
}

// One row of the table: a layout name, the size each eye must have, and the red values each eye
// must hold.
struct SplitCase {
  const char* layout;
  int eye_width;
  int eye_height;
  std::vector<float> first;  // red values, row by row
  std::vector<float> second;
};

class SplitTable : public testing::TestWithParam<SplitCase> {};

// A 4 × 2 frame: row 0 holds 0 1 2 3, row 1 holds 10 11 12 13.
TEST_P(SplitTable, CutsTheEyesAndStretchesHalvesByRepeatingPixels) {
  const SplitCase& c = GetParam();
  StereoLayout layout;
  // The case is given as a name, so parsing must succeed before the split can be checked.
  ASSERT_TRUE(parse_stereo_layout(c.layout, layout));
  const EyePair eyes = split_stereo_frame(numbered_frame(4, 2), layout);
  ASSERT_EQ(eyes.error, "");
  // Both eyes must keep green 1 and blue 2 at every pixel, so a cut or stretch that mixed channels
  // would fail here.
  for (const ColourImage* eye : {&eyes.first, &eyes.second}) {
    EXPECT_EQ(eye->width, c.eye_width);
    EXPECT_EQ(eye->height, c.eye_height);
    for (std::size_t i = 0; i < eye->rgb.size(); i += 3) {
      EXPECT_EQ(eye->rgb[i + 1], 1.0f);
      EXPECT_EQ(eye->rgb[i + 2], 2.0f);
    }
  }
  EXPECT_EQ(reds(eyes.first), c.first);
  EXPECT_EQ(reds(eyes.second), c.second);
}

// Traced on the 4 × 2 frame: "sbs-half" cuts 2 × 2 halves and doubles each column, so row 0 of the
// first eye becomes 0 0 1 1. "ou-half" cuts 4 × 1 halves and repeats each row.
INSTANTIATE_TEST_SUITE_P(
    Layouts, SplitTable,
    testing::Values(SplitCase{"sbs", 2, 2, {0, 1, 10, 11}, {2, 3, 12, 13}},
                    SplitCase{"sbs-half", 4, 2, {0, 0, 1, 1, 10, 10, 11, 11}, {2, 2, 3, 3, 12, 12, 13, 13}},
                    SplitCase{"ou", 4, 1, {0, 1, 2, 3}, {10, 11, 12, 13}},
                    SplitCase{"ou-half", 4, 2, {0, 1, 2, 3, 0, 1, 2, 3}, {10, 11, 12, 13, 10, 11, 12, 13}}),
    [](const testing::TestParamInfo<SplitCase>& info) {
      std::string name = info.param.layout;
      // Parameterised test names cannot contain '-', so "sbs-half" is reported as "sbs_half".
      for (char& ch : name) ch = ch == '-' ? '_' : ch;
      return name;
    });

// Side-by-side layouts need an even width and over-under layouts an even height; the messages use
// "pixel" for a count of 1. The last case shows that an odd height does not stop a side-by-side
// split into 2 × 3 eyes.
TEST(SplitStereoFrame, RefusesSizesThatDoNotSplitEvenly) {
  EXPECT_EQ(split_stereo_frame(numbered_frame(5, 2), StereoLayout::kSideBySide).error,
            "its width of 5 pixels does not split evenly into two eyes side by side");
  EXPECT_EQ(split_stereo_frame(numbered_frame(5, 2), StereoLayout::kSideBySideHalf).error,
            "its width of 5 pixels does not split evenly into two eyes side by side");
  EXPECT_EQ(split_stereo_frame(numbered_frame(4, 3), StereoLayout::kOverUnderHalf).error,
            "its height of 3 pixels does not split evenly into two eyes over-under");
  EXPECT_EQ(split_stereo_frame(numbered_frame(1, 2), StereoLayout::kSideBySide).error,
            "its width of 1 pixel does not split evenly into two eyes side by side");
  const EyePair eyes = split_stereo_frame(numbered_frame(4, 3), StereoLayout::kSideBySide);
  EXPECT_EQ(eyes.error, "");
  EXPECT_EQ(eyes.first.height, 3);
}

// 3840 × 1080 and 2560 × 720 are each two 16:9 frames side by side. A single 16:9 frame, a size
// one row off, a stacked pair and 0 × 0 all stay kAuto.
TEST(LayoutFromFrameSize, TakesTwiceSixteenByNineAsSideBySideAndNothingElse) {
  EXPECT_EQ(layout_from_frame_size(3840, 1080), StereoLayout::kSideBySide);
  EXPECT_EQ(layout_from_frame_size(2560, 720), StereoLayout::kSideBySide);
  EXPECT_EQ(layout_from_frame_size(1920, 1080), StereoLayout::kAuto);  // one 16:9 frame, or squeezed halves
  EXPECT_EQ(layout_from_frame_size(3840, 1081), StereoLayout::kAuto);
  EXPECT_EQ(layout_from_frame_size(1920, 2160), StereoLayout::kAuto);
  EXPECT_EQ(layout_from_frame_size(0, 0), StereoLayout::kAuto);
}

TEST(ParseStereoLayout, KnowsTheSixNamesOnly) {
  for (const char* name : {"sbs", "sbs-half", "ou", "ou-half", "mpo", "auto"}) {
    // Reset before each name, so the name check reads this name's result.
    StereoLayout layout = StereoLayout::kTwoFiles;
    EXPECT_TRUE(parse_stereo_layout(name, layout)) << name;
    EXPECT_STREQ(stereo_layout_name(layout), name);
  }
  StereoLayout layout = StereoLayout::kTwoFiles;
  for (const char* name : {"", "SBS", "side", "sbs-", "half"})
    EXPECT_FALSE(parse_stereo_layout(name, layout)) << name;
  // Failed parses must leave the output untouched.
  EXPECT_EQ(layout, StereoLayout::kTwoFiles);
}

}  // namespace
}  // namespace quorva
