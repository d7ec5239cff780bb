// The program's report and map, as a user gets them: --json, --map, --help and --version on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "report/finding_kinds.h"
#include "report/findings_json.h"
#include "support/bmp_writer.h"
#include "support/png_picture.h"
#include "support/program_fixture.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using test::expect_colour;
using test::Picture;
using test::ProgramRun;
using test::read_png;

// A smooth ramp: no contour and no colour difference of its own.
test::RgbImage ramp(int width, int height) {
  // Starts from black and fills every pixel. Red climbs one step per four columns and green one
  // per four rows, so neighbours differ by at most one. The channels stay in range for the sizes
  // used here: x = 251 gives red 172, and y = 335 gives green 183.
  test::RgbImage image = test::uniform_image(width, height, 0, 0, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.at(x, y);
      p[0] = static_cast<std::uint8_t>(110 + x / 4);
      p[1] = static_cast<std::uint8_t>(100 + y / 4);
      p[2] = 90;
    }
  }
  return image;
}

// A pixel rectangle, in the form the report gives for its regions and windows.
struct Rect {
  int x, y, width, height;
  // Edges may coincide, so a rectangle contains itself. Two rectangles that contain each other are
  // equal, and the fast-mode test relies on that.
  bool contains(const Rect& r) const {
    return x <= r.x && r.x + r.width <= x + width && y <= r.y && r.y + r.height <= y + height;
  }
};

// Takes the image by value and returns the painted copy, so the unpainted scene can still serve as
// the other eye. The rectangle must lie inside the image, since nothing is clipped.
test::RgbImage painted(test::RgbImage image, const Rect& r, std::uint8_t red, std::uint8_t green,
                       std::uint8_t blue) {
  for (int y = r.y; y < r.y + r.height; ++y) {
    for (int x = r.x; x < r.x + r.width; ++x) {
      std::uint8_t* p = image.at(x, y);
      p[0] = red;
      p[1] = green;
      p[2] = blue;
    }
  }
  return image;
}

// Reads a rectangle from any report object that has x, y, width and height: a region, a window or
// max_window.
Rect rect_of(const Json& j) {
  return {j["x"].get<int>(), j["y"].get<int>(), j["width"].get<int>(), j["height"].get<int>()};
}

class ReportTest : public test::ProgramFixture {
 protected:
  // Reads the whole file that the run wrote as r.json in out_, then parses its bytes.
  Json report() {
    const std::vector<std::uint8_t> bytes = test::read_file(out_.file("r.json"));
    return Json::parse(bytes.begin(), bytes.end());
  }

  // Outputs go into a folder of their own, apart from the fixture's images, so a test can check
  // that the run wrote exactly the expected files, or none.
  test::TempDir out_;
};

// The same pair run without outputs gives the text report that the run with outputs must match
// exactly.
TEST_F(ReportTest, AnIdenticalPairHasNoFindingsAndTheTextReportIsUnchanged) {
  const std::string left = image("l.bmp", ramp(60, 80));
  const ProgramRun plain = run({left, left, "-s", "3"});
  const ProgramRun reported =
      run({left, left, "-s", "3", "--json", out_.file("r.json"), "--map", out_.file("m.png")});
  EXPECT_EQ(reported.exit_status, 0) << reported.err;
  EXPECT_EQ(reported.out, plain.out);
  EXPECT_EQ(reported.err, "");
  // Exactly the two requested files appear in the output folder, and nothing else.
  EXPECT_EQ(out_.entries(), (std::vector<std::string>{"m.png", "r.json"}));

  const Json j = report();
  EXPECT_EQ(j["version"], kReportVersion);
  EXPECT_EQ(j["verdict"], "can form");
  EXPECT_EQ(j["inputs"]["first"], left);
  EXPECT_EQ(j["inputs"]["transposed"], false);
  EXPECT_EQ(j["conditions"]["sampe_rate"], 3);
  // With no -d or -r given, the default viewing conditions give windows 43 samples wide.
  EXPECT_EQ(j["geometry"]["windowsize"], 43);
  EXPECT_EQ(j["lumcolor"]["count"], 0);
  EXPECT_TRUE(j["lumcolor"]["regions"].empty());
  EXPECT_EQ(j["lumcolor"]["max_mean_difference"], 0.0f);
  EXPECT_EQ(j["contour"]["run"], true);
  EXPECT_EQ(j["contour"]["count"], 0);
  // -s 3 tries 3 × 3 = 9 sampling offsets, and each one is listed even when nothing is flagged.
  EXPECT_EQ(j["contour"]["offsets"].size(), 9u);
  EXPECT_TRUE(j["contour"]["windows"].empty());

  // A green banner over the two eyes, then the legend.
  const Picture map = read_png(out_.file("m.png"));
  // The map shows two 60-pixel eyes side by side.
  EXPECT_EQ(map.width, 120);
  const int top = test::banner_rows(map);
  EXPECT_GT(top, 11) << "the verdict's line at the least";
  // Below the banner come the 80 image rows and then the legend, so the picture is taller still.
  EXPECT_GT(map.height, top + 80);
  const std::array<float, 3> banner = map.at(0, 0);
  // Channels read from the map as floats from 0 to 1, and green must clearly lead red here.
  EXPECT_GT(banner[1], banner[0] + 0.2f) << "green: can form";
}

// A landscape pair, so that every rectangle has to be turned back into the user's frame.
TEST_F(ReportTest, AColourCastIsReportedAndDrawnWhereItIsInTheUsersImage) {
  // The cast is 50 × 50 at (100, 20) in the user's landscape frame, and only the second eye gets
  // it.
  const Rect cast{100, 20, 50, 50};
  const test::RgbImage scene = ramp(168, 126);
  const std::string left = image("l.bmp", scene);
  const std::string right = image("r.bmp", painted(scene, cast, 230, 40, 200));
  const ProgramRun r = run({left, right, "--json", out_.file("r.json"), "--map", out_.file("m.png")});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("can NOT form"), std::string::npos);

  const Json j = report();
  EXPECT_EQ(j["verdict"], "can NOT form");
  EXPECT_EQ(j["inputs"]["width"], 168);
  EXPECT_EQ(j["inputs"]["height"], 126);
  // The report marks this 168 × 126 pair as transposed, yet every rectangle checked below is in
  // the user's 168 × 126 frame.
  EXPECT_EQ(j["inputs"]["transposed"], true);
  const Json& l = j["lumcolor"];
  ASSERT_EQ(l["regions"].size(), 1u);
  const Json& region = l["regions"][0];
  EXPECT_EQ(region["positions"], l["count"]) << "one region holds every counted position";
  EXPECT_GT(region["max_mean_difference"].get<float>(), 25.0f);
  EXPECT_EQ(region["max_mean_difference"], l["max_mean_difference"]);
  // Windows of 43 flag wherever more than about a third of them is cast: the region spans the cast and
  // reaches less than a window beyond it.
  const Rect box = rect_of(region);
  EXPECT_TRUE(box.contains(cast)) << box.x << "," << box.y << " " << box.width << "x" << box.height;
  // The upper bound is the cast grown by one whole window, 43, on every side: 136 × 136 at (57,
  // −23).
  EXPECT_TRUE((Rect{cast.x - 43, cast.y - 43, cast.width + 86, cast.height + 86}.contains(box)));
  // Either containment is accepted for the window with the largest difference.
  EXPECT_TRUE(box.contains(rect_of(l["max_window"])) || cast.contains(rect_of(l["max_window"])));

  const Picture map = read_png(out_.file("m.png"));
  // Two eyes of 168 pixels side by side, so the second eye's columns start at 168.
  ASSERT_EQ(map.width, 2 * 168);
  const int top = test::banner_rows(map);
  ASSERT_GT(map.height, top + 126);
  const std::array<float, 3> banner = map.at(0, 0);
  EXPECT_GT(banner[0], banner[1] + 0.3f) << "red: can NOT form";
  // The cast's centre is (125, 45) in the image, and it sits `top` rows lower in the map.
  const std::array<float, 3> centre = map.at(cast.x + cast.width / 2, top + cast.y + cast.height / 2);
  EXPECT_GT(centre[0], 0.55f) << "heat over the cast";
  EXPECT_LT(centre[2], 0.3f);
  const std::array<float, 3> away = map.at(20, top + 100);
  // (20, 100) is far from the cast, in the first eye. Every channel under 0.5 means the image is
  // dimmed there and no heat is drawn over it.
  EXPECT_LT(*std::max_element(away.begin(), away.end()), 0.5f) << "the first eye dimmed, no heat";
  // The region outlined in the colour finding's solid line, on both eyes (its tag lies above or inside).
  const std::array<float, 3> outline = finding_kind("colour").rgb;
  // The box's last row in map coordinates. Its middle column is sampled, where the solid line
  // should run in both eyes.
  const int bottom = top + box.y + box.height - 1;
  expect_colour(map.at(box.x + box.width / 2, bottom), outline, "first eye");
  expect_colour(map.at(168 + box.x + box.width / 2, bottom), outline, "second eye");
  // The second eye's view shows its pixels where the user's image has them, lightened: the cast's centre.
  const std::array<float, 3> cast_seen = {0.1f + 0.75f * 230 / 255, 0.1f + 0.75f * 40 / 255,
                                          0.1f + 0.75f * 200 / 255};
  // Each channel v maps to 0.1 + 0.75 · v / 255. So the cast's red 230 is expected near 0.78,
  // green 40 near 0.22 and blue 200 near 0.69.
  expect_colour(map.at(168 + cast.x + cast.width / 2, top + cast.y + cast.height / 2), cast_seen,
                "the cast in the second eye");
}

TEST_F(ReportTest, AContourOfOneEyeIsReportedAndOutlinedWithItsReasons) {
  // A black 4 × 12 bar in the second eye only, on a ramp too smooth to be flagged by itself.
  const Rect bar{120, 148, 4, 12};
  const test::RgbImage scene = ramp(252, 336);
  const std::string left = image("l.bmp", scene);
  const std::string right = image("r.bmp", painted(scene, bar, 0, 0, 0));
  // With -d 640 the windows are 21 wide, as the loop below checks.
  const ProgramRun r =
      run({left, right, "-d", "640", "--json", out_.file("r.json"), "--map", out_.file("m.png")});
  ASSERT_EQ(r.exit_status, 0) << r.err;

  const Json j = report();
  EXPECT_EQ(j["verdict"], "can NOT form");
  EXPECT_EQ(j["lumcolor"]["count"], 0);
  EXPECT_GT(j["contour"]["count"].get<int>(), 0);
  const Json& windows = j["contour"]["windows"];
  ASSERT_FALSE(windows.empty());
  bool holds_bar = false;
  for (const Json& w : windows) {
    const Rect rect = rect_of(w);
    EXPECT_EQ(rect.width, 21);
    // A 21-wide window that keeps any pixel of the bar can reach at most 20 beyond it on each
    // side.
    const Rect bar_margin{bar.x - 20, bar.y - 20, bar.width + 40, bar.height + 40};
    EXPECT_TRUE(bar_margin.contains(rect)) << "every flagged window touches the bar";
    // At least one window must hold the whole bar.
    holds_bar = holds_bar || rect.contains(bar);
    ASSERT_FALSE(w["levels"].empty());
    for (const Json& level : w["levels"]) {
      // Each level gives its reasons, and here they must show more unmatched visible pairs than
      // matched ones.
      EXPECT_GT(level["unmatched_visible_pairs"].get<int>(), level["matched_pairs"].get<int>());
      EXPECT_EQ(level["adaptation_luminance"].size(), 2u);
    }
  }
  EXPECT_TRUE(holds_bar);

  // The windows' union is outlined by the contour finding's dashed line on a dark halo, in both eyes: its
  // lowest row holds dashes and the dark between them.
  const Picture map = read_png(out_.file("m.png"));
  ASSERT_EQ(map.width, 2 * 252);
  const int top = test::banner_rows(map);
  ASSERT_GT(map.height, top + 336);
  int lowest = 0;
  // The lowest pixel row that any window reaches. Only windows ending on that row are sampled.
  for (const Json& w : windows) lowest = std::max(lowest, rect_of(w).y + rect_of(w).height - 1);
  const std::array<float, 3> dash = finding_kind("contour").rgb;
  // Column offset 0 is the first eye and 252 the second.
  for (const int view : {0, 252}) {
    int dashes = 0;
    int dark = 0;
    for (const Json& w : windows) {
      const Rect rect = rect_of(w);
      if (rect.y + rect.height - 1 != lowest) continue;
      for (int x = rect.x; x < rect.x + rect.width; ++x) {
        const std::array<float, 3> c = map.at(view + x, top + lowest);
        dashes += test::same_colour(c, dash);
        // Each test adds 0 or 1. Dashes match the contour colour, and dark pixels are the halo
        // showing between the dashes.
        dark += *std::max_element(c.begin(), c.end()) < 0.2f;
      }
    }
    EXPECT_GT(dashes, 3) << "view at " << view;
    EXPECT_GT(dark, 3) << "view at " << view;
  }
}

TEST_F(ReportTest, TheReportNamesTheTransformModeAndTheFastModeFindsTheSameWindows) {
  const test::RgbImage scene = ramp(252, 336);
  const std::string left = image("l.bmp", scene);
  const std::string right = image("r.bmp", painted(scene, {120, 148, 4, 12}, 0, 0, 0));
  Json reports[2];
  for (int fast = 0; fast < 2; ++fast) {
    // --json - sends the report to standard output, which is parsed whole. Index 0 holds the exact
    // run and index 1 the fast run.
    const ProgramRun r = run({left, right, "-d", "640", "--json", "-", "--mode", fast ? "fast" : "exact"});
    ASSERT_EQ(r.exit_status, 0) << r.err;
    reports[fast] = Json::parse(r.out);
  }
  EXPECT_EQ(reports[0]["mode"], "exact");
  EXPECT_EQ(reports[1]["mode"], "fast");
  EXPECT_EQ(reports[1]["verdict"], reports[0]["verdict"]);
  EXPECT_EQ(reports[1]["contour"]["count"], reports[0]["contour"]["count"]);
  ASSERT_EQ(reports[1]["contour"]["windows"].size(), reports[0]["contour"]["windows"].size());
  for (std::size_t k = 0; k < reports[0]["contour"]["windows"].size(); ++k) {
    const Rect exact = rect_of(reports[0]["contour"]["windows"][k]);
    const Rect fast = rect_of(reports[1]["contour"]["windows"][k]);
    // Mutual containment means equality. Windows are paired by their place in the list, so both
    // modes must list them in the same order.
    EXPECT_TRUE(exact.contains(fast) && fast.contains(exact)) << k;
  }
}

TEST_F(ReportTest, JsonOnStandardOutputTakesThePlaceOfTheTextReport) {
  const std::string left = image("l.bmp", ramp(60, 80));
  const ProgramRun r = run({left, left, "--json", "-"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  ASSERT_FALSE(r.out.empty());
  // The report ends with a newline, like text output.
  EXPECT_EQ(r.out.back(), '\n');
  const Json j = Json::parse(r.out);
  EXPECT_EQ(j["verdict"], "can form");
}

TEST_F(ReportTest, AnOutputThatCannotBeWrittenStopsTheRunBeforeTheAnalysisAndLeavesNothing) {
  const std::string left = image("l.bmp", ramp(60, 80));
  // A path inside folders that don't exist. The second case uses the temp folder itself, a
  // directory, as the file.
  const std::string missing_folder = out_.file("no/such/r.json");
  struct Case {
    std::string option;
    std::string path;
    std::string reason;
  };
  for (const Case& c : {Case{"--json", missing_folder, "No such file or directory"},
                        Case{"--map", out_.path(), "Is a directory"}}) {
    const ProgramRun r = run({left, left, c.option, c.path});
    // Both are refused with status 1, and the error gives the system's reason after the path.
    EXPECT_EQ(r.exit_status, 1) << c.option;
    EXPECT_EQ(r.err, "QUORVA: cannot write '" + c.path + "': " + c.reason + "\n");
    EXPECT_EQ(r.out, "") << "found before anything ran";
  }
  // A run that fails after the outputs were opened leaves none of them behind.
  const ProgramRun r =
      run({left, images_.file("absent.bmp"), "--json", out_.file("r.json"), "--map", out_.file("m.png")});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_TRUE(out_.entries().empty());
}

TEST_F(ReportTest, HelpAndVersionAnswerAndEndWell) {
  const ProgramRun help = run({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  // rfind at position 0 matches only a prefix, so the usage must open the help.
  EXPECT_EQ(help.out.rfind("usage:\n QUORVA.exe bmp1 bmp2", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--json FILE"), std::string::npos);
  EXPECT_NE(help.out.find("--map FILE"), std::string::npos);
  // Every option of the judgement and every batch form.
  for (const char* option :
       {"--mode M", "--parallax P", "--comfort DEG", "--disparity-out FILE", "--qc ", "--batch LIST",
        "--left 'L/%04d.png' --right", "--stereo 'S/%04d.png' --layout", "--report DIR", "--resume"}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  // --version answers even after two file names, and writes nothing to standard error.
  const ProgramRun version = run({"a.bmp", "b.bmp", "--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out.rfind("QUORVA ", 0), 0u) << version.out;
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace quorva
