// The report and the map of the parallax-compensated mode: the matching's figures and windows in the
// JSON report, and the parallax view of the map; both absent in a same-position run.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "report/finding_kinds.h"
#include "report/findings_json.h"
#include "report/parallax_view.h"
#include "support/png_picture.h"
#include "support/program_fixture.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

using test::Picture;
using test::ProgramRun;

// At -d 640 (and -r 1) the window is 21 pixels, one degree 11.17 pixels and the search ±23 pixels.
constexpr double kViewingDistance = 640.0;

// The search range, comfortable range (pixels) and window at those conditions.
constexpr ParallaxSettings kSettings{-23, 23, 11.1712f, 21};

float degrees_of(int pixels) {
  return static_cast<float>(std::atan(pixels / kViewingDistance) * 180.0 / 3.1415926);
}

std::vector<std::string> keys(const Json& object) {
  std::vector<std::string> names;
  for (const auto& item : object.items()) names.push_back(item.key());
  return names;
}

// The report's fields in a same-position run, in order.
std::vector<std::string> same_position_keys() {
  return {"version", "verdict", "mode", "inputs", "conditions", "geometry", "lumcolor", "contour"};
}

// --- The report's fields, from figures made by hand --------------------------------------------------------

TEST(ParallaxJson, TellsTheMatchingItsRangeSharesAndWindowsInTheUsersFrame) {
  ParallaxFindings matched;
  matched.any_reliable = true;
  matched.min_disparity = -17;
  matched.median_disparity = 3;
  matched.max_disparity = 5;
  matched.interpolated_share = 0.04;
  matched.occluded_share = 0.0625;
  matched.excessive = {{105, 21, 21, 21, 0}, {126, 21, 21, 21, 1}};
  matched.vertical = {{42, 105, 21, 15, -3}};
  const ParallaxReport parallax{1.0f, kViewingDistance, kSettings, matched};
  RunContext run;
  run.parallax = &parallax;
  Findings checks;
  checks.geometry.transposed = true;  // the checks' frame is turned; the matching's is not

  const Json j = findings_json(checks, run);
  std::vector<std::string> order = same_position_keys();
  order.insert(order.begin() + 5, "parallax");
  EXPECT_EQ(keys(j), order);
  const Json& p = j["parallax"];
  EXPECT_EQ(p["mode"], "compensate");
  EXPECT_EQ(p["second_eye"], "compensated");
  EXPECT_EQ(p["comfort_degrees"], 1.0f);
  EXPECT_EQ(p["comfort_pixels"], 11.1712f);
  EXPECT_EQ(p["search"], Json({{"min", -23}, {"max", 23}}));
  EXPECT_EQ(p["range"]["pixels"], Json({{"min", -17}, {"median", 3}, {"max", 5}}));
  EXPECT_EQ(p["range"]["degrees"],
            Json({{"min", degrees_of(-17)}, {"median", degrees_of(3)}, {"max", degrees_of(5)}}));
  EXPECT_NEAR(p["range"]["degrees"]["min"].get<float>(), -1.5216f, 1e-4f);
  EXPECT_EQ(p["interpolated_share"], 0.04f);
  EXPECT_EQ(p["occluded_share"], 0.0625f);
  const Json first_excessive = {{"x", 105}, {"y", 21}, {"width", 21}, {"height", 21}, {"vertical_offset", 0}};
  ASSERT_EQ(p["excessive"].size(), 2u);
  EXPECT_EQ(p["excessive"][0], first_excessive);
  EXPECT_EQ(p["excessive"][1]["x"], 126);
  const Json vertical = {{"x", 42}, {"y", 105}, {"width", 21}, {"height", 15}, {"vertical_offset", -3}};
  EXPECT_EQ(p["vertical"], Json::array({vertical}));
}

struct VerdictCase {
  const char* name;
  int lumcolor_count;
  bool excessive;
  bool vertical;
  const char* verdict;
};

class ParallaxVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(ParallaxVerdict, FlaggedWindowsMakeTheVerdictAsInTheTextReport) {
  const VerdictCase& c = GetParam();
  ParallaxFindings matched;
  if (c.excessive) matched.excessive = {{0, 0, 21, 21, 0}};
  if (c.vertical) matched.vertical = {{21, 0, 21, 21, 2}};
  const ParallaxReport parallax{1.0f, kViewingDistance, kSettings, matched};
  RunContext run;
  run.parallax = &parallax;
  Findings checks;
  checks.lumcolor.count = c.lumcolor_count;
  const Json j = findings_json(checks, run);
  EXPECT_EQ(j["verdict"], c.verdict);
  EXPECT_TRUE(j["parallax"]["range"].is_null()) << "no pixel was matched reliably";
}

INSTANTIATE_TEST_SUITE_P(Windows, ParallaxVerdict,
                         testing::Values(VerdictCase{"none", 0, false, false, "can form"},
                                         VerdictCase{"excessive", 0, true, false, "can NOT form"},
                                         VerdictCase{"vertical", 0, false, true, "can NOT form"},
                                         VerdictCase{"colour_check", 3, false, false, "can NOT form"}),
                         [](const testing::TestParamInfo<VerdictCase>& info) { return info.param.name; });

// --- As a user runs it ------------------------------------------------------------------------------------

// Landscape pairs of 160 × 120 (so the checks work turned, and rectangles must be turned back) with a
// textured background behind the screen.
test::StereoScene comfortable_scene() {
  return test::make_stereo_scene(
      160, 120, {{0, 0, 0, 0, 3, 0, 21}, {30, 20, 60, 50, -5, 0, 22}, {70, 50, 50, 45, -9, 0, 23}});
}

// A rectangle in the upper right far nearer than the comfortable range allows.
constexpr test::SceneLayer kNearRectangle{90, 8, 62, 56, -17, 0, 32};
test::StereoScene excessive_scene() {
  return test::make_stereo_scene(160, 120, {{0, 0, 0, 0, 3, 0, 31}, kNearRectangle});
}

// A rectangle in the upper right that the second eye sees three rows lower.
constexpr test::SceneLayer kLowerRectangle{90, 8, 62, 56, -5, 3, 42};
test::StereoScene vertical_scene() {
  return test::make_stereo_scene(160, 120, {{0, 0, 0, 0, 3, 0, 41}, kLowerRectangle});
}

struct Rect {
  int x, y, width, height;
};

Rect rect_of(const Json& j) {
  return {j["x"].get<int>(), j["y"].get<int>(), j["width"].get<int>(), j["height"].get<int>()};
}

// Whether the window overlaps the layer's rectangle in the user's first image.
bool overlaps(const Rect& window, const test::SceneLayer& layer) {
  return window.x < layer.x + layer.width && layer.x < window.x + window.width &&
         window.y < layer.y + layer.height && layer.y < window.y + window.height;
}

// Whether the window lies inside the layer's rectangle.
bool inside(const Rect& window, const test::SceneLayer& layer) {
  return window.x >= layer.x && window.x + window.width <= layer.x + layer.width && window.y >= layer.y &&
         window.y + window.height <= layer.y + layer.height;
}

// The text report's list of flagged windows, as it prints them.
std::string window_list(const Json& windows) {
  std::string list;
  for (const Json& w : windows) {
    const Rect r = rect_of(w);
    list += " (" + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
            std::to_string(r.height) + ")";
  }
  return list;
}

ParallaxSettings settings_of(const Json& parallax) {
  ParallaxSettings s;
  s.min_disparity = parallax["search"]["min"].get<int>();
  s.max_disparity = parallax["search"]["max"].get<int>();
  s.comfort = parallax["comfort_pixels"].get<float>();
  return s;
}

// The legend's scale, found in the view at (x0, y0) of the map by the nearest searched disparity's colour
// that starts it: every column shows its disparity's colour, except the white ticks at the comfortable
// limits.
void expect_scale(const Picture& map, int x0, int y0, int width, int height, const ParallaxSettings& s) {
  const std::array<float, 3> nearest = parallax_colour(static_cast<float>(s.min_disparity), s);
  const std::array<float, 3> farthest = parallax_colour(static_cast<float>(s.max_disparity), s);
  int row = -1;
  int first = -1;
  for (int y = y0; y < y0 + height && row < 0; ++y) {
    for (int x = x0; x < x0 + width && row < 0; ++x) {
      if (test::same_colour(map.at(x, y), nearest)) {
        row = y;
        first = x;
      }
    }
  }
  ASSERT_GE(row, 0) << "no scale in the legend";
  int last = first;
  for (int x = first; x < x0 + width; ++x) {
    if (test::same_colour(map.at(x, row), farthest)) last = x;
  }
  const int columns = last - first + 1;
  ASSERT_GT(columns, 40) << "the scale runs from the nearest to the farthest disparity";
  const float span = static_cast<float>(s.max_disparity - s.min_disparity);
  std::vector<int> ticks;
  for (const float limit : {-s.comfort, s.comfort}) {
    ticks.push_back(first + static_cast<int>(std::lround((limit - static_cast<float>(s.min_disparity)) /
                                                         span * static_cast<float>(columns - 1))));
    test::expect_colour(map.at(ticks.back(), row), kWhite, "tick at " + std::to_string(limit));
  }
  int wrong = 0;
  for (int i = 0; i < columns; ++i) {
    const int x = first + i;
    if (std::abs(x - ticks[0]) <= 1 || std::abs(x - ticks[1]) <= 1) continue;
    const float d =
        static_cast<float>(s.min_disparity) + span * static_cast<float>(i) / static_cast<float>(columns - 1);
    if (!test::same_colour(map.at(x, row), parallax_colour(d, s))) ++wrong;
  }
  EXPECT_EQ(wrong, 0);
}

class ParallaxReportTest : public test::ProgramFixture {
 protected:
  // Runs the pair with --json and --map and the options given; the report, parsed, and the map, read.
  ProgramRun run_reported(const test::StereoScene& pair, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{image("l.bmp", pair.first),
                                       image("r.bmp", pair.second),
                                       "-d",
                                       "640",
                                       "--json",
                                       out_.file("r.json"),
                                       "--map",
                                       out_.file("m.png")};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ProgramRun r = run(arguments);
    const std::vector<std::uint8_t> bytes = test::read_file(out_.file("r.json"));
    report_ = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
    map_ = test::read_png(out_.file("m.png"));
    return r;
  }

  test::TempDir out_;
  Json report_;
  Picture map_;
};

// The same comfortable pair both ways: compared at the same positions its parallax reads as colour and
// contour; compensated, the checks compare the compensated eye and find nothing.
TEST_F(ParallaxReportTest, ASamePositionRunHasNoParallaxFieldsNorView) {
  const ProgramRun r = run_reported(comfortable_scene(), {});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(report_.is_object()) << r.out;
  EXPECT_EQ(keys(report_), same_position_keys());
  EXPECT_EQ(report_["verdict"], "can NOT form");
  EXPECT_GT(report_["lumcolor"]["count"].get<int>() + report_["contour"]["count"].get<int>(), 0);
  EXPECT_EQ(map_.width, 2 * 160);
  EXPECT_GT(map_.height, test::banner_rows(map_) + 120) << "one row of views, then the legend";
  EXPECT_LT(map_.height, test::banner_rows(map_) + 2 * 120);
}

TEST_F(ParallaxReportTest, ACompensatedRunJudgesTheCompensatedPairAndAddsItsFieldsAndView) {
  const ProgramRun r = run_reported(comfortable_scene(), {"--parallax", "compensate"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(report_.is_object()) << r.out;
  EXPECT_EQ(report_["verdict"], "can form");
  EXPECT_EQ(report_["lumcolor"]["count"], 0);
  EXPECT_EQ(report_["contour"]["count"], 0);
  EXPECT_EQ(report_["parallax"]["second_eye"], "compensated");
  EXPECT_TRUE(report_["parallax"]["excessive"].empty());
  EXPECT_TRUE(report_["parallax"]["vertical"].empty());
  EXPECT_EQ(map_.width, 2 * 160);
  const int top = test::banner_rows(map_);
  ASSERT_GT(map_.height, top + 2 * 120) << "the parallax view lies below the eyes";
  expect_scale(map_, 160, top + 120, 160, 120, settings_of(report_["parallax"]));
}

// A pair barely larger than one window: the legend's text does not fit its picture, and text that falls
// wholly outside its area once aborted OpenImageIO's drawing. The map is drawn with what fits.
TEST_F(ParallaxReportTest, ATinyCompensatedPairStillGetsItsMap) {
  const ProgramRun r =
      run_reported(test::make_stereo_scene(40, 30, {{0, 0, 0, 0, 2, 0, 51}}), {"--parallax", "compensate"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(map_.width, 2 * 40);
  EXPECT_GT(map_.height, test::banner_rows(map_) + 2 * 30) << "the parallax view lies below the eyes";
}

struct SceneCase {
  const char* name;
  test::StereoScene (*scene)();
  test::SceneLayer layer;  // the layer the flagged windows lie on
  const char* field;       // "excessive" or "vertical"
  const char* line;        // the text report's line for them
};

class FlaggedParallax : public ParallaxReportTest, public testing::WithParamInterface<SceneCase> {};

TEST_P(FlaggedParallax, ReportsAndOutlinesTheWindowsWhereTheyAreInTheUsersImage) {
  const SceneCase& c = GetParam();
  const ProgramRun r = run_reported(c.scene(), {"--parallax", "compensate"});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  ASSERT_TRUE(report_.is_object());
  EXPECT_NE(r.out.find("can NOT form"), std::string::npos);
  EXPECT_EQ(report_["verdict"], "can NOT form");
  EXPECT_EQ(report_["inputs"]["transposed"], true);
  const Json& p = report_["parallax"];
  const std::string other = std::string(c.field) == "excessive" ? "vertical" : "excessive";
  EXPECT_TRUE(p[other].empty()) << p[other];
  const Json& windows = p[c.field];
  ASSERT_FALSE(windows.empty());

  // The text report lists the same windows, and the same range and shares.
  EXPECT_NE(r.out.find(c.line + std::to_string(windows.size()) +
                       " windows, so the pair can NOT be fused in this mode:" + window_list(windows) + "\n"),
            std::string::npos)
      << r.out;
  const Json& pixels = p["range"]["pixels"];
  char line[160];
  std::snprintf(line, sizeof line,
                "Parallax found: min %d, median %d, max %d pixels (%.2f, %.2f, %.2f degrees)",
                pixels["min"].get<int>(), pixels["median"].get<int>(), pixels["max"].get<int>(),
                p["range"]["degrees"]["min"].get<double>(), p["range"]["degrees"]["median"].get<double>(),
                p["range"]["degrees"]["max"].get<double>());
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  std::snprintf(line, sizeof line,
                "Unreliable (interpolated) %.1f%%, occluded (taken from the first eye) %.1f%%",
                100 * p["interpolated_share"].get<double>(), 100 * p["occluded_share"].get<double>());
  EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_GT(p["occluded_share"].get<float>(), 0.0f) << "the near rectangle hides some background";

  const ParallaxSettings s = settings_of(p);
  const int top = test::banner_rows(map_);
  for (const Json& w : windows) {
    const Rect window = rect_of(w);
    EXPECT_TRUE(overlaps(window, c.layer)) << window.x << "," << window.y;
    EXPECT_EQ(w["vertical_offset"], c.layer.dy);
    // Outlined in the parallax view, below the first eye (the bottom-right corner: no caption covers it).
    const Colour frame = std::string(c.field) == "excessive" ? kExcessiveOutline : kVerticalOutline;
    test::expect_colour(map_.at(window.x + window.width - 1, top + 120 + window.y + window.height - 1), frame,
                        c.field);
  }
  // The finding is drawn on the first eye's photograph too, in its kind's colour, around the layer.
  const std::array<float, 3> kind =
      finding_kind(std::string(c.field) == "excessive" ? "parallax" : "vertical").rgb;
  int drawn = 0;
  for (int y = std::max(0, c.layer.y - 24); y < std::min(120, c.layer.y + c.layer.height + 24); ++y) {
    for (int x = std::max(0, c.layer.x - 24); x < std::min(160, c.layer.x + c.layer.width + 24); ++x) {
      drawn += test::same_colour(map_.at(x, top + y), kind);
    }
  }
  EXPECT_GT(drawn, 20) << "outlined on the first eye";
  if (std::string(c.field) == "excessive") {
    // The near rectangle, matched reliably, is the nearest parallax found and drawn in its colour; the
    // background's 3 pixels is the farthest, give or take the matcher's error beside the occlusion.
    EXPECT_EQ(p["range"]["pixels"]["min"], c.layer.dx);
    EXPECT_EQ(p["range"]["pixels"]["median"], 3) << "the background is most of the picture";
    EXPECT_GE(p["range"]["pixels"]["max"].get<int>(), 3);
    EXPECT_LE(p["range"]["pixels"]["max"].get<int>(), 5);
    int within = 0;
    for (const Json& w : windows) {
      const Rect r = rect_of(w);
      if (!inside(r, c.layer)) continue;
      ++within;
      int near = 0;
      for (int y = r.y + 2; y < r.y + r.height - 2; ++y) {
        for (int x = r.x + 2; x < r.x + r.width - 2; ++x) {
          near += test::same_colour(map_.at(x, top + 120 + y),
                                    parallax_colour(static_cast<float>(c.layer.dx), s));
        }
      }
      EXPECT_GT(2 * near, (r.width - 4) * (r.height - 4))
          << "in the beyond-range colour: " << r.x << "," << r.y;
    }
    EXPECT_GT(within, 0) << "a window wholly on the near rectangle is flagged";
  }
  expect_scale(map_, 160, top + 120, 160, 120, s);
}

INSTANTIATE_TEST_SUITE_P(Scenes, FlaggedParallax,
                         testing::Values(SceneCase{"too_near", excessive_scene, kNearRectangle, "excessive",
                                                   "excessive parallax in "},
                                         SceneCase{"three_rows_lower", vertical_scene, kLowerRectangle,
                                                   "vertical", "vertical misalignment in "}),
                         [](const testing::TestParamInfo<SceneCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorva
