// Both checks, unchanged, on the first eye and the compensated second eye: which check a fault of a
// parallax pair reaches once the parallax itself is compensated.
#include <gtest/gtest.h>

#include "checks/compare_workspace.h"
#include "checks/contour_check.h"
#include "checks/lumcolor_check.h"
#include "parallax/view_matcher.h"
#include "support/faulty_backend.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

struct CheckCase {
  const char* name;
  bool colour_cast;
  bool stripes;
  bool colour_flags;
  bool contour_flags;
};

class CompensatedChecks : public testing::TestWithParam<CheckCase> {};

// A portrait pair (as the checks take it) with a window of 21 pixels, the levels of -d 640: textured
// rectangles before a softly shaded background, where the stripes lie. They run along the rows: no choice
// of horizontal offset can step around them.
TEST_P(CompensatedChecks, FindOnlyWhatIsNotParallax) {
  const CheckCase& c = GetParam();
  test::StereoScene scene = test::make_stereo_scene(
      120, 160, {{0, 0, 0, 0, 3, 0, 31, true}, {10, 95, 50, 50, -5, 0, 32}, {50, 110, 50, 40, -9, 0, 33}});
  for (int y = 0; y < 160; ++y) {
    for (int x = 0; x < 120; ++x) {
      std::uint8_t* p = scene.second.at(x, y);
      if (c.colour_cast) p[2] = 255;
      if (c.stripes && x >= 40 && x < 64 && y >= 50 && y < 70 && y % 8 < 3) std::fill_n(p, 3, 0);
    }
  }
  test::FaultyBackend backend;
  ParallaxSettings settings;
  settings.min_disparity = -23;
  settings.max_disparity = 23;
  settings.comfort = 11.2f;
  settings.window = 21;
  ParallaxFindings f;
  const std::vector<float> first = test::to_floats(scene.first);
  ASSERT_TRUE(
      match_views(backend, first.data(), test::to_floats(scene.second).data(), 120, 160, settings, f, 512));
  EXPECT_TRUE(f.excessive.empty());
  EXPECT_TRUE(f.vertical.empty());

  CompareWorkspace ws;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(create_workspace(backend, ws, 120, 160, 21, 4, 0));
  testing::internal::GetCapturedStdout();
  const int colour = lumcolor_check(backend, ws, first.data(), f.compensated.data(), 25.0f, 512);
  const int contour = contour_check(backend, ws, 160.0f, 6.5f, 2.3f, 2, 512);
  release_workspace(backend, ws);
  EXPECT_EQ(colour > 0, c.colour_flags) << colour;
  EXPECT_EQ(contour > 0, c.contour_flags) << contour;
}

INSTANTIATE_TEST_SUITE_P(Pairs, CompensatedChecks,
                         testing::Values(CheckCase{"parallax_only", false, false, false, false},
                                         CheckCase{"colour_cast", true, false, true, false},
                                         CheckCase{"stripes_in_one_eye", false, true, false, true}),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorva
