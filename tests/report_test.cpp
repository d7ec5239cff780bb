// The pieces of the report: numbers that read back to the same float, and regions of flagged positions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "report/colour_regions.h"
#include "report/findings_json.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

TEST(FindingsJson, EveryFloatReadsBackToTheSameFloat) {
  // Edge floats: both zeros, which same_bits tells apart, the smallest denormal and the smallest
  // normal, the largest float, and the float just above 1.
  std::vector<float> values = {0.0f,
                               -0.0f,
                               0.1f,
                               1.0f / 3.0f,
                               -0.4f,
                               25.0f,
                               255.0f,
                               1.8395159f,
                               std::nextafter(1.0f, 2.0f),
                               std::numeric_limits<float>::denorm_min(),
                               std::numeric_limits<float>::min(),
                               std::numeric_limits<float>::max()};
  // 2000 seeded floats between −100 and 100 add ordinary values.
  const std::vector<float> seeded = test::seeded_floats(2000, 7, -100.0f, 100.0f);
  values.insert(values.end(), seeded.begin(), seeded.end());

  Findings f;
  f.geometry.windowsize = 1;
  // One row of positions, one position per value, so mean_difference takes every value. Nothing is
  // flagged.
  f.lumcolor.positions_across = static_cast<int>(values.size());
  f.lumcolor.positions_down = 1;
  f.lumcolor.mean_difference = values;
  f.lumcolor.flagged.assign(values.size(), 0);
  // The same values go in as the merged list of a single sampling offset, which is the list read
  // back below.
  f.contour.offsets.push_back({0, 0, 0, 0, values});
  FlaggedWindow w;
  LevelReason reason;
  reason.adaptation_luminance[0] = 0.1f;
  reason.adaptation_luminance[1] = std::numeric_limits<float>::denorm_min();
  reason.contrast_threshold = 1.0f / 3.0f;
  w.levels.push_back(reason);
  f.contour.windows.push_back(w);
  const std::string text = findings_json(f, RunContext{}).dump();

  // Read back as float, and as double the way most JSON readers do, then narrowed.
  const Json as_float = Json::parse(text);
  // nlohmann::json holds numbers as double, so each one must also survive being read as double and
  // then narrowed.
  const nlohmann::json as_double = nlohmann::json::parse(text);
  const auto& merged_f = as_float["contour"]["offsets"][0]["merged"];
  const auto& merged_d = as_double["contour"]["offsets"][0]["merged"];
  ASSERT_EQ(merged_f.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_TRUE(test::same_bits(merged_f[i].get<float>(), values[i])) << values[i];
    EXPECT_TRUE(test::same_bits(static_cast<float>(merged_d[i].get<double>()), values[i])) << values[i];
  }
  const auto& level = as_double["contour"]["windows"][0]["levels"][0];
  EXPECT_TRUE(test::same_bits(static_cast<float>(level["adaptation_luminance"][1].get<double>()),
                              reason.adaptation_luminance[1]));
  EXPECT_TRUE(test::same_bits(static_cast<float>(level["contrast_threshold"].get<double>()), 1.0f / 3.0f));
  // Nothing is flagged, yet the report's largest mean difference is still float max. So that
  // maximum is taken over every position, flagged or not.
  EXPECT_TRUE(test::same_bits(static_cast<float>(as_double["lumcolor"]["max_mean_difference"].get<double>()),
                              std::numeric_limits<float>::max()));
}

TEST(ColourRegions, GroupNeighboursAcrossDownAndDiagonallyAndLeaveOutWhatIsNotCounted) {
  // 6 × 5 positions; the count leaves out column 5 and row 4.
  const char* flags =
      "X...X."
      ".X...X"
      "......"
      ".XX..."
      "..X.XX";
  LumColorFindings l;
  l.positions_across = 6;
  l.positions_down = 5;
  // Each position's mean difference is its row-major index, so (1, 1) holds 7 and (2, 3) holds 3 ×
  // 6 + 2 = 20.
  for (int i = 0; i < 30; ++i) {
    l.flagged.push_back(flags[i] == 'X');
    l.mean_difference.push_back(static_cast<float>(i));
  }
  // With 10, a lone position at (4, 0) gives a 10 × 10 box at (4, 0), and two positions one column
  // apart give width 11. (4, 0) stays alone because its diagonal neighbour (5, 1) is in the
  // left-out column. The third region loses (2, 4) to the left-out row. Regions come in the
  // row-major order of their first position.
  const std::vector<ColourRegion> regions = colour_regions(l, 10);
  ASSERT_EQ(regions.size(), 3u);
  struct Expected {
    PixelRect box;
    int positions;
    float max;
  };
  const Expected expected[] = {
      {{0, 0, 11, 11}, 2, 7.0f}, {{4, 0, 10, 10}, 1, 4.0f}, {{1, 3, 11, 10}, 2, 20.0f}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(regions[k].box.x, expected[k].box.x) << k;
    EXPECT_EQ(regions[k].box.y, expected[k].box.y) << k;
    EXPECT_EQ(regions[k].box.width, expected[k].box.width) << k;
    EXPECT_EQ(regions[k].box.height, expected[k].box.height) << k;
    EXPECT_EQ(regions[k].positions, expected[k].positions) << k;
    EXPECT_EQ(regions[k].max_mean_difference, expected[k].max) << k;
  }
  // The largest difference is index 29 at (5, 4), a position that no region counts.
  const LargestDifference largest = largest_difference(l);
  EXPECT_EQ(largest.x, 5);
  EXPECT_EQ(largest.y, 4);
}

}  // namespace
}  // namespace quorva
