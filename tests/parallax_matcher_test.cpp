// The view matcher on pairs with a known parallax field.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "parallax/view_matcher.h"
#include "support/faulty_backend.h"
#include "support/qc_scene.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

using test::SceneLayer;
using test::StereoScene;

// Background behind the screen, two nearer rectangles in front of it, one overlapping the other.
std::vector<SceneLayer> layered(int bg_dx, int near_dx, int nearest_dx) {
  // The first layer, with no extent of its own, is the background; the two rectangles overlap over
  // x 70..89 and y 50..69. Per-layer shifts come only from the arguments, so the second eye sees
  // each layer moved sideways by its own amount.
  return {{0, 0, 0, 0, bg_dx, 0, 11}, {30, 20, 60, 50, near_dx, 0, 12}, {70, 50, 50, 45, nearest_dx, 0, 13}};
}

// The search is symmetric, so a range of 23 searches -23..23. Comfort is in pixels; 11.2 is about
// one degree at the viewing distance the program tests use.
ParallaxSettings settings(int range, float comfort, int window = 21) {
  ParallaxSettings s;
  s.min_disparity = -range;
  s.max_disparity = range;
  s.comfort = comfort;
  s.window = window;
  return s;
}

class ViewMatcherTest : public testing::Test {
 protected:
  // EXPECT_TRUE rather than ASSERT_TRUE, because an ASSERT cannot return from a function that
  // returns a value. The float buffers from to_floats live to the end of the full expression, so
  // the pointers stay valid through the call.
  ParallaxFindings match(const StereoScene& scene, const ParallaxSettings& s, MatcherTuning tuning = {}) {
    ParallaxFindings f;
    EXPECT_TRUE(match_views(backend_, test::to_floats(scene.first).data(),
                            test::to_floats(scene.second).data(), scene.first.width, scene.first.height, s, f,
                            512, tuning));
    return f;
  }
  // A fresh backend per test; the memory-failure test builds its own so each failure count starts
  // at zero.
  test::FaultyBackend backend_;
};

// The second eye with a colour cast: less red, more blue.
test::RgbImage cast(test::RgbImage image) {
  // Steps three bytes at a time, one pixel each. Red 200 becomes 150. Blue is clamped before
  // narrowing, so 240 gives 255 rather than wrapping to 14.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
    image.rgb[i] = static_cast<std::uint8_t>(image.rgb[i] * 3 / 4);
    image.rgb[i + 2] = static_cast<std::uint8_t>(std::min(255, image.rgb[i + 2] + 30));
  }
  return image;
}

// The bool parameter says whether the second eye carries the colour cast; the match must be exact
// either way.
class ViewMatcherTruth : public ViewMatcherTest, public testing::WithParamInterface<bool> {};

TEST_P(ViewMatcherTruth, DisparityEqualsTheTruthAwayFromOcclusionsInEveryStrip) {
  StereoScene scene = test::make_stereo_scene(160, 120, layered(3, -5, -9));
  if (GetParam()) scene.second = cast(scene.second);
  MatcherTuning small_strips;
  // With 120 rows and 32-row cores the strips hold 32, 32, 32 and 24 rows.
  small_strips.strip_core_rows = 32;  // four strips, so that strip seams are crossed
  const ParallaxFindings f = match(scene, settings(23, 11.2f), small_strips);
  const std::vector<bool> keep = test::away_from_edges(scene, 4);
  int compared = 0;
  int reliable = 0;
  for (std::size_t i = 0; i < keep.size(); ++i) {
    if (!keep[i]) continue;
    ++compared;
    // Exact float equality, so disparities must come out in whole pixels. The message prints x as
    // i % 160 and y as i / 160 because the image is 160 wide.
    EXPECT_EQ(f.disparity[i], scene.truth[i]) << "pixel " << i % 160 << ", " << i / 160;
    if (f.kinds[i] == ParallaxPixel::kReliable) ++reliable;
  }
  // More than 9600 of the 19200 pixels must be compared, and over 95% of those must be reliable;
  // 95 / 100 is integer arithmetic on the count.
  EXPECT_GT(compared, 160 * 120 / 2);
  EXPECT_GT(reliable, compared * 95 / 100);
  // A few pixels beside an occlusion pass the consistency check a step or two off.
  EXPECT_NEAR(f.min_disparity, -9, 1);
  // The median is exact because the background, at 3, covers most of the picture.
  EXPECT_EQ(f.median_disparity, 3);
  EXPECT_NEAR(f.max_disparity, 3, 2);
}

INSTANTIATE_TEST_SUITE_P(SecondEye, ViewMatcherTruth, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "with_a_colour_cast" : "as_seen");
                         });

// Where the match is right, warping the second eye lands on the first eye's colours exactly, three
// floats per pixel.
TEST_F(ViewMatcherTest, CompensatedEyeIsTheFirstWhereTheMatchIsTrue) {
  const StereoScene scene = test::make_stereo_scene(160, 120, layered(3, -5, -9));
  const ParallaxFindings f = match(scene, settings(23, 11.2f));
  const std::vector<float> first = test::to_floats(scene.first);
  std::size_t same = 0;
  std::size_t occluded = 0;
  for (std::size_t i = 0; i < f.kinds.size(); ++i) {
    const bool equal =
        std::equal(first.data() + 3 * i, first.data() + 3 * i + 3, f.compensated.data() + 3 * i);
    same += equal;
    if (f.kinds[i] == ParallaxPixel::kOccluded) {
      ++occluded;
      EXPECT_TRUE(equal) << "an occluded pixel keeps the first eye's colour";
      EXPECT_TRUE(std::isnan(f.disparity[i]));
    }
  }
  EXPECT_GT(same, f.kinds.size() * 98 / 100);
  EXPECT_GT(occluded, 0u) << "the rectangles hide background from one eye";
  // The share must be exactly the occluded count over all pixels, not an estimate.
  EXPECT_DOUBLE_EQ(f.occluded_share, static_cast<double>(occluded) / f.kinds.size());
  EXPECT_LT(f.interpolated_share + f.occluded_share, 0.1);
}

// excessive and vertical give whether each list should be non-empty; vertical_offset is the offset
// every vertical window must report.
struct WindowCase {
  const char* name;
  std::vector<SceneLayer> layers;
  float comfort;
  bool excessive;
  bool vertical;
  int vertical_offset;
};

class ViewMatcherWindows : public ViewMatcherTest, public testing::WithParamInterface<WindowCase> {};

TEST_P(ViewMatcherWindows, FlagsParallaxBeyondComfortAndVerticalOffsets) {
  const WindowCase& c = GetParam();
  const ParallaxFindings f = match(test::make_stereo_scene(160, 120, c.layers), settings(23, c.comfort));
  EXPECT_EQ(!f.excessive.empty(), c.excessive);
  EXPECT_EQ(!f.vertical.empty(), c.vertical);
  if (c.vertical) {
    // 160 columns make 7 windows of 21 plus one of 13, and 120 rows make 5 plus one of 15, so 48
    // windows; more than 24 must be flagged.
    EXPECT_GT(f.vertical.size(), 8u * 6u / 2u) << "most of the 8 × 6 windows";
    for (const ParallaxWindow& w : f.vertical) EXPECT_EQ(w.vertical_offset, c.vertical_offset);
  }
  for (const ParallaxWindow& w : f.excessive) {
    // 7 × 21 = 147, so the last column of windows starts at 147 and keeps 13 columns.
    EXPECT_EQ(w.width, w.x == 147 ? 13 : 21) << "windows are cut at the image edge";
  }
}

// A nearest shift of -16 exceeds 11.2 pixels, and a comfort of 2 puts even the background's 3
// beyond it. Vertical shifts of 3 and -2 are flagged, while 1 is not.
INSTANTIATE_TEST_SUITE_P(
    Scenes, ViewMatcherWindows,
    testing::Values(
        WindowCase{"comfortable", layered(3, -5, -9), 11.2f, false, false, 0},
        WindowCase{"nearest_beyond_comfort", layered(3, -5, -16), 11.2f, true, false, 0},
        WindowCase{"all_beyond_a_small_comfort", layered(3, -5, -9), 2.0f, true, false, 0},
        WindowCase{"second_eye_three_rows_lower", {{0, 0, 0, 0, 2, 3, 11}}, 11.2f, false, true, 3},
        WindowCase{"second_eye_two_rows_higher", {{0, 0, 0, 0, 2, -2, 11}}, 11.2f, false, true, -2},
        WindowCase{"one_row_is_tolerated", {{0, 0, 0, 0, 2, 1, 11}}, 11.2f, false, false, 0}),
    [](const testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

// A uniform pair has nothing to match on, so the compensated eye must equal the input bit for bit
// and nothing is flagged.
TEST_F(ViewMatcherTest, AFlatPairIsAllInterpolatedAndKeptInPlace) {
  const test::RgbImage flat = test::uniform_image(64, 48, 90, 120, 150);
  ParallaxFindings f;
  const std::vector<float> image = test::to_floats(flat);
  ASSERT_TRUE(match_views(backend_, image.data(), image.data(), 64, 48, settings(10, 5.0f), f, 512));
  EXPECT_TRUE(f.compensated == image);
  EXPECT_TRUE(f.excessive.empty());
  EXPECT_TRUE(f.vertical.empty());
}

TEST_F(ViewMatcherTest, RefusesAnEmptyRangeAndFailsCleanlyWithoutMemory) {
  const std::vector<float> image(32 * 32 * 3, 100.0f);
  ParallaxFindings f;
  ParallaxSettings empty = settings(4, 2.0f);
  // max below min leaves no disparity to search; the second call refuses a window of 0.
  empty.max_disparity = empty.min_disparity - 1;
  EXPECT_FALSE(match_views(backend_, image.data(), image.data(), 32, 32, empty, f, 512));
  EXPECT_FALSE(match_views(backend_, image.data(), image.data(), 32, 32, settings(4, 2.0f, 0), f, 512));
  for (int n = 1; n <= 3; ++n) {
    test::FaultyBackend failing;
    // The nth allocation fails; the n - 1 earlier ones must all be freed before the call returns
    // false.
    failing.fail_malloc_at = n;
    EXPECT_FALSE(match_views(failing, image.data(), image.data(), 32, 32, settings(4, 2.0f), f, 512));
    EXPECT_EQ(failing.frees_of_non_null, n - 1) << "what was taken is given back";
  }
}

// A second eye turned by 2 degrees shows the corners of a 640-pixel picture 11 rows higher or lower, beyond
// the row search: those windows are vertically misaligned, never excessive parallax from chance matches.
TEST_F(ViewMatcherTest, VerticalOffsetsBeyondTheRowSearchAreFoundFromPointsMatchedInTwoDimensions) {
  const test::QcPair pair = test::render_qc_pair(640, 360, test::ordinary_layers(640, 360), {0, 2.0, 1});
  ParallaxFindings f;
  ASSERT_TRUE(match_views(backend_, test::to_floats(pair.first).data(), test::to_floats(pair.second).data(),
                          640, 360, settings(23, 11.2f), f, 512));
  EXPECT_TRUE(f.excessive.empty()) << f.excessive.size() << " windows called excessive";
  int beyond_search = 0;
  for (const ParallaxWindow& w : f.vertical) {
    // Counter-clockwise: the right of the picture is seen higher, the left lower.
    const double centre = w.x + 0.5 * w.width - 319.5;
    EXPECT_EQ(w.vertical_offset > 0, centre < 0) << w.x << ", " << w.y << ": " << w.vertical_offset;
    // Offsets beyond 6 rows count as past the row search; more than 10 such windows must be found.
    if (std::abs(w.vertical_offset) > 6) ++beyond_search;
  }
  EXPECT_GT(beyond_search, 10);
}

TEST(ParallaxExport, AStopFlagEndsTheMatchingAtItsNextLaunch) {
  const std::vector<float> image = test::to_floats(test::uniform_image(64, 48, 90, 120, 150));
  // The flag is already set, so the call stops at its first launch. Clearing it lets the same call
  // run through on the uniform pair.
  std::atomic<bool> stop{true};
  ParallaxFindings f;
  const quorva::Status stopped =
      Binocular_ParallaxCompensate_Export(image.data(), image.data(), 64, 48, settings(10, 5.0f), f, &stop);
  EXPECT_FALSE(stopped.ok);
  EXPECT_TRUE(stopped.stopped) << "a stop is not a fault of the device";
  EXPECT_EQ(stopped.message, "stopped on request");
  stop = false;
  EXPECT_TRUE(
      Binocular_ParallaxCompensate_Export(image.data(), image.data(), 64, 48, settings(10, 5.0f), f, &stop)
          .ok);
  EXPECT_TRUE(f.compensated == image);
}

}  // namespace
}  // namespace quorva
