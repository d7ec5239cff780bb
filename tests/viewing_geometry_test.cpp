/*
 * Checks the window size and pyramid levels that compute_viewing_geometry derives from a
 * resolution and a ratio against worked cases, and checks that window_fits_in_int turns down
 * inputs whose window would overflow an int. The cases show that only the product of resolution
 * and ratio matters: 1280 at 0.5 gives the same result as 640 at 1.0.
 */
#include "quorvagpu/viewing_geometry.h"

#include <gtest/gtest.h>

namespace quorva {
namespace {

// Expected results for one resolution and ratio pair, in the order the instantiation lists them.
struct GeometryCase {
  int resolution;
  float ratio;
  int windowsize;
  int endlevel;
  int startlevel;
};

class ViewingGeometryTest : public testing::TestWithParam<GeometryCase> {};

TEST_P(ViewingGeometryTest, WindowAndLevelsFollowTheViewingConditions) {
  const GeometryCase& c = GetParam();
  const ViewingGeometry g = compute_viewing_geometry(c.resolution, c.ratio);
  EXPECT_EQ(g.windowsize, c.windowsize);
  // The cutoff is expected to be 24 in every case, and startlevel is the first level whose window
  // is at most that size. For 1920 the levels are 65, 33 and then 17, so startlevel is 2.
  EXPECT_EQ(g.level_cutoff, 24);
  EXPECT_EQ(g.endlevel, c.endlevel);
  EXPECT_EQ(g.startlevel, c.startlevel);
}

// A zero resolution or a zero ratio gives a window of -1 and no levels. 114 gives a window of 1
// with no level, and 115 is the smallest case here with one level.
INSTANTIATE_TEST_SUITE_P(WorkedCases, ViewingGeometryTest,
                         testing::Values(GeometryCase{1280, 1.0f, 43, 5, 1},     // the defaults
                                         GeometryCase{1920, 1.0f, 65, 6, 2},     // levels 65 33 17 9 5 3
                                         GeometryCase{800, 1.0f, 25, 4, 1},      // levels 25 13 7 3
                                         GeometryCase{640, 1.0f, 21, 4, 0},      // level 0 already small
                                         GeometryCase{1280, 0.5f, 21, 4, 0},     // the same through -r
                                         GeometryCase{115, 1.0f, 3, 1, 0},       // one level
                                         GeometryCase{114, 1.0f, 1, 0, 0},       // no level
                                         GeometryCase{0, 1.0f, -1, 0, 0},        // zero resolution
                                         GeometryCase{1280, 0.0f, -1, 0, 0},     // zero ratio
                                         GeometryCase{3840, 1.0f, 133, 7, 3}));  // 133 67 33 17 9 5 3

// Even the largest int resolution fits at ratio 1, while large ratios make the window overflow.
TEST(WindowFitsInInt, RefusesViewingConditionsWhoseWindowOverflows) {
  EXPECT_TRUE(window_fits_in_int(1280, 1.0f));
  EXPECT_TRUE(window_fits_in_int(2147483647, 1.0f));
  EXPECT_FALSE(window_fits_in_int(2147483647, 1e6f));
  EXPECT_FALSE(window_fits_in_int(1280, 3e38f));
}

}  // namespace
}  // namespace quorva
