// The memory a pair is estimated to need: it grows with what it is given, never wraps, and counts each part
// of the judgement a run asks for.
#include "judging/memory_budget.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "quorvagpu/parallax.h"
#include "quorvagpu/viewing_geometry.h"

namespace quorva {
namespace {

constexpr std::uint64_t kBeyondAnyMachine = std::numeric_limits<std::uint64_t>::max();

JudgementOptions conditions(int display_resolution, bool compensate = false, bool map = false) {
  JudgementOptions p;
  p.Display_Resolution = display_resolution;
  if (compensate) p.parallax.mode = ParallaxMode::kCompensate;
  p.map_drawn = map;
  return p;
}

TEST(PairMemory, GrowsWithTheImageAndTheReading) {
  for (const bool compensate : {false, true}) {
    for (const bool map : {false, true}) {
      const JudgementOptions p = conditions(1280, compensate, map);
      std::uint64_t previous = 0;
      for (std::int64_t side = 64; side <= 8192; side += 61) {
        const std::uint64_t bytes = pair_memory_bytes(side, side * 9 / 16 + 43, p);
        EXPECT_GE(bytes, previous) << side << " compensate " << compensate << " map " << map;
        previous = bytes;
      }
      EXPECT_GT(pair_memory_bytes(1920, 1080, p, std::uint64_t{1} << 40), std::uint64_t{1} << 40);
    }
  }
}

// Windows that fit the image: the estimate never falls as the display resolution rises.
TEST(PairMemory, GrowsWithTheDisplayResolutionWhileTheWindowFits) {
  for (const bool compensate : {false, true}) {
    std::uint64_t previous = 0;
    for (int d = 100; d <= 30000; d += 37) {
      if (compute_viewing_geometry(d, 1.0f).windowsize > 1080) break;
      const std::uint64_t bytes = pair_memory_bytes(1920, 1080, conditions(d, compensate));
      EXPECT_GE(bytes, previous) << "-d " << d << " compensate " << compensate;
      previous = bytes;
    }
  }
}

// Sizes beyond every reader, and windows no workspace holds, are more than any machine has, never a wrapped
// figure.
TEST(PairMemory, NeverWraps) {
  EXPECT_EQ(pair_memory_bytes(640, 480, conditions(4000000)), kBeyondAnyMachine);
  EXPECT_EQ(pair_memory_bytes(640, 480, conditions(2147483647)), kBeyondAnyMachine);
  EXPECT_EQ(pair_memory_bytes(std::int64_t{1} << 40, 2, conditions(1280)), kBeyondAnyMachine);
  EXPECT_EQ(pair_memory_bytes(640, 480, conditions(1280), kBeyondAnyMachine), kBeyondAnyMachine);
  EXPECT_EQ(pair_memory_bytes(0, 480, conditions(1280)), 0u);
}

TEST(PairMemory, CountsTheViewMatcherAndTheMap) {
  const std::uint64_t plain = pair_memory_bytes(1920, 1080, conditions(1280));
  const std::uint64_t compensated = pair_memory_bytes(1920, 1080, conditions(1280, true));
  ParallaxSettings settings;
  settings.min_disparity = -45;
  settings.max_disparity = 45;
  settings.window = 43;
  const unsigned long long matcher = Binocular_ParallaxCompensate_bytes_Export(1920, 1080, settings);
  ASSERT_GT(matcher, 0u);
  EXPECT_GE(compensated, plain + matcher);
  EXPECT_GE(pair_memory_bytes(1920, 1080, conditions(1280, false, true)), plain);
  // The eyes alone: two images of three floats a pixel.
  EXPECT_GT(plain, std::uint64_t{2} * 12 * 1920 * 1080);
}

// The QC pass matches a turned second eye a second time, corrected for its geometry (81 MB more than the
// compensated mode at 1920 × 1080 on the real pair turned by a degree): counted beside the compensated mode.
TEST(PairMemory, CountsTheQcPassBesideTheCompensatedMode) {
  const JudgementOptions compensated = conditions(1920, true);
  JudgementOptions qc = compensated;
  qc.parallax.qc = true;
  EXPECT_GE(pair_memory_bytes(1920, 1080, qc), pair_memory_bytes(1920, 1080, compensated) + 81000000);
}

}  // namespace
}  // namespace quorva
