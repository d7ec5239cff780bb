// The text report's reasons: after the verdict lines, one line says what decided, how many windows, and the
// worst window with its value against the threshold and its place. Each case's figures are held against the
// JSON report of the same pair, which says the same things field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "support/program_fixture.h"
#include "support/program_run.h"
#include "support/stereo_scene.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using nlohmann::json;

// The verdict text ends with this phrase and three blank lines; the reasons line follows directly.
const char* const kVerdictEnd = " comfortable single vision.\n\n\n\n";

struct ReasonCase {
  const char* name;
  std::function<std::pair<test::RgbImage, test::RgbImage>()> pair;
  std::vector<std::string> options;
  std::string pattern;  // the whole line after "Why: "; its groups are checked against the JSON report
  std::function<void(const std::smatch&, const json&)> check;
};

// Formats the JSON value as the text report prints it, with one decimal, so the two are compared
// as exact strings.
std::string one_decimal(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", v);
  return text;
}

// The first eye with a blue cast over 70 × 70 pixels in the second.
std::pair<test::RgbImage, test::RgbImage> colour_cast() {
  // Sets the blue channel to 255 over columns 30–99 of rows 40–109 in the second eye only.
  const test::RgbImage scene = test::patterned_image(120, 160, 4);
  test::RgbImage cast = scene;
  for (int y = 40; y < 110; ++y) {
    for (int x = 30; x < 100; ++x) cast.at(x, y)[2] = 255;
  }
  return {scene, cast};
}

// A dark bar of 4 × 20 pixels that the second eye alone shows.
std::pair<test::RgbImage, test::RgbImage> dark_bar() {
  // Blackens columns 40–43 of rows 50–69 in the second eye only.
  const test::RgbImage scene = test::soft_scene(126, 168, 0);
  test::RgbImage rivalry = scene;
  for (int y = 50; y < 70; ++y) {
    for (int x = 40; x < 44; ++x) std::fill_n(rivalry.at(x, y), 3, 0);
  }
  return {scene, rivalry};
}

// Three layers, the nearest 17 pixels before the screen where 11.2 are comfortable at -d 640.
std::pair<test::RgbImage, test::RgbImage> too_near() {
  // Layers have dx 3, −5 and −17; the last one is too near.
  const test::StereoScene s = test::make_stereo_scene(
      160, 120, {{0, 0, 0, 0, 3, 0, 21}, {30, 20, 60, 50, -5, 0, 22}, {70, 50, 50, 45, -17, 0, 23}});
  return {s.first, s.second};
}

// count_group is 0 when the line carries no count. Otherwise the value, x, y and width follow the
// count; with count_group 1 they are groups 2 to 5.
void expect_colour(const std::smatch& m, const json& j, int count_group) {
  const json& c = j["lumcolor"];
  if (count_group > 0) {
    EXPECT_EQ(std::stoi(m[count_group]), c["count"].get<int>());
  }
  const int g = count_group + 1;
  EXPECT_EQ(m[g].str(), one_decimal(c["max_mean_difference"].get<double>()));
  EXPECT_EQ(std::stoi(m[g + 1]), c["max_window"]["x"].get<int>());
  EXPECT_EQ(std::stoi(m[g + 2]), c["max_window"]["y"].get<int>());
  EXPECT_EQ(std::stoi(m[g + 3]), c["max_window"]["width"].get<int>());
}

void expect_contour(const std::smatch& m, const json& j) {
  const json& c = j["contour"];
  EXPECT_EQ(std::stoi(m[1]), c["count"].get<int>());
  int decided = 0;
  while (c["offsets"][decided]["count"].get<int>() == 0) ++decided;
  EXPECT_EQ(std::stoi(m[2]), c["offsets"][decided]["ox"].get<int>());
  EXPECT_EQ(std::stoi(m[3]), c["offsets"][decided]["oy"].get<int>());
  const json* worst = nullptr;
  const json* worst_level = nullptr;
  // A level's margin is how far unmatched visible pairs exceed matched pairs.
  const auto margin = [](const json& level) {
    return level["unmatched_visible_pairs"].get<int>() - level["matched_pairs"].get<int>();
  };
  for (const json& w : c["windows"]) {
    if (w["offset"].get<int>() != decided) continue;
    for (const json& level : w["levels"]) {
      // Takes the level with the largest margin among windows at the deciding offset; strict >
      // keeps the earliest on ties.
      if (worst_level == nullptr || margin(level) > margin(*worst_level)) {
        worst = &w;
        worst_level = &level;
      }
    }
  }
  ASSERT_NE(worst, nullptr);
  EXPECT_EQ(std::stoi(m[4]), (*worst_level)["unmatched_visible_pairs"].get<int>());
  EXPECT_EQ(std::stoi(m[5]), (*worst_level)["matched_pairs"].get<int>());
  EXPECT_GT(std::stoi(m[4]), std::stoi(m[5])) << "a level flags a window when one eye's contours outnumber";
  EXPECT_EQ(std::stoi(m[6]), (*worst_level)["level"].get<int>());
  EXPECT_EQ(std::stoi(m[7]), (*worst)["x"].get<int>());
  EXPECT_EQ(std::stoi(m[8]), (*worst)["y"].get<int>());
}

void expect_parallax(const std::smatch& m, const json& j) {
  const json& p = j["parallax"];
  EXPECT_EQ(std::stoi(m[1]), static_cast<int>(p["excessive"].size()));
  // The reported median lies beyond the comfortable range in magnitude.
  EXPECT_GT(std::fabs(std::stod(m[2])), p["comfort_pixels"].get<double>());
  EXPECT_EQ(m[3].str(), one_decimal(p["comfort_pixels"].get<double>()));
  bool listed = false;
  // Checks whether the reported worst window appears among the excessive windows.
  for (const json& w : p["excessive"]) listed |= w["x"] == std::stoi(m[4]) && w["y"] == std::stoi(m[5]);
  EXPECT_TRUE(listed) << "the worst window is one of the excessive ones";
}

class VerdictReasons : public test::ProgramFixture, public testing::WithParamInterface<ReasonCase> {};

TEST_P(VerdictReasons, FollowTheVerdictAndAgreeWithTheJsonReport) {
  const ReasonCase& c = GetParam();
  const auto [first, second] = c.pair();
  std::vector<std::string> arguments{image("left.bmp", first), image("right.bmp", second)};
  arguments.insert(arguments.end(), c.options.begin(), c.options.end());
  // The text report is checked first; the same arguments are then run again with --json added.
  const test::ProgramRun text = run(arguments);
  ASSERT_EQ(text.exit_status, 0) << text.err;
  const std::size_t verdict_end = text.out.find(kVerdictEnd);
  ASSERT_NE(verdict_end, std::string::npos) << text.out;
  const std::string after = text.out.substr(verdict_end + std::string(kVerdictEnd).size());
  std::smatch m;
  // regex_match needs the whole remainder to be the single reasons line plus one blank line.
  ASSERT_TRUE(std::regex_match(after, m, std::regex("Why: " + c.pattern + "\n\n"))) << after;

  arguments.insert(arguments.end(), {"--json", images_.file("report.json")});
  ASSERT_EQ(run(arguments).exit_status, 0);
  c.check(m, json::parse(test::read_file(images_.file("report.json"))));
}

// A window's place and width as the line gives them.
std::string place() { return R"( at x (\d+) y (\d+) \(window (\d+) x \d+\))"; }

INSTANTIATE_TEST_SUITE_P(
    Pairs, VerdictReasons,
    testing::Values(
        ReasonCase{
            "colour_cast",
            colour_cast,
            {},
            R"(the colour check flagged (\d+) windows?; the worst: colour difference ([\d.]+) against 25)" +
                place(),
            [](const std::smatch& m, const json& j) { expect_colour(m, j, 1); }},
        ReasonCase{
            "dark_bar",
            dark_bar,
            {"-d", "640"},
            R"(the contour check flagged (\d+) windows? at sampling offset (\d+), (\d+); the worst: )"
            R"((\d+) pairs of contour pixels one eye alone shows against (\d+) matched \(level (\d+)\))"
            R"( at x (\d+) y (\d+) \(window \d+ x \d+\))",
            expect_contour},
        ReasonCase{
            "comfortable",
            [] {
              // Two soft scenes with different parameters, which no check flags.
              return std::pair{test::soft_scene(126, 168, 0), test::soft_scene(126, 168, 2)};
            },
            {"-d", "640"},
            R"(no check flagged a window; the nearest: colour difference ([\d.]+) against 25)" + place(),
            [](const std::smatch& m, const json& j) { expect_colour(m, j, 0); }},
        ReasonCase{"too_near",
                   too_near,
                   {"-d", "640", "--parallax", "compensate"},
                   R"(the matching found excessive parallax in (\d+) windows?; the worst: median parallax )"
                   R"((-?[\d.]+) px against \+-([\d.]+) at x (\d+) y (\d+) \(window \d+ x \d+\))",
                   expect_parallax}),
    [](const testing::TestParamInfo<ReasonCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quorva
