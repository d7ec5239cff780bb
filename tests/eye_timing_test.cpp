// The eyes of a film out of step in time, found from their motion: a scene that pans, its second eye seen
// with parallax and some frames early or late.
#include "quorvagpu/eye_timing.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/bmp_writer.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

constexpr int kWidth = 192;
constexpr int kHeight = 108;
constexpr int kParallax = 3;  // the second eye sees the scene this far to the right

// The scene at `frame` as the first eye sees it (or the second, with parallax).
std::vector<float> view(int frame, int pan, bool second) {
  return test::to_floats(
      test::soft_scene(kWidth, kHeight, test::camera_position(frame, pan) + (second ? kParallax : 0)));
}

struct TimingCase {
  const char* name;
  int second_eye_offset;  // the second eye shows the frame this many frames earlier
  int pan;                // as test::camera_position takes it
  int expected;
};

class EyeTimingTest : public testing::TestWithParam<TimingCase> {};

TEST_P(EyeTimingTest, TellsTheOffsetFromTheMotionOnceEnoughFramesAreIn) {
  const TimingCase& c = GetParam();
  EyeTiming timing;
  constexpr int kFrames = EyeTiming::kFramesNeeded + 4;
  for (int frame = 10; frame < 10 + kFrames; ++frame) {
    const std::vector<float> first = view(frame, c.pan, false);
    const std::vector<float> second = view(frame - c.second_eye_offset, c.pan, true);
    const int offset = timing.add(first.data(), second.data(), kWidth, kHeight);
    if (frame - 10 + 1 < EyeTiming::kFramesNeeded) {
      EXPECT_EQ(offset, 0) << "frame " << frame << ": too few frames to tell";
    } else {
      EXPECT_EQ(offset, c.expected) << "frame " << frame;
    }
  }
  // After a cut, the frames before it count no more.
  timing.restart();
  const std::vector<float> still = view(0, 0, false);
  EXPECT_EQ(timing.add(still.data(), still.data(), kWidth, kHeight), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Films, EyeTimingTest,
    testing::Values(TimingCase{"in_step", 0, 4, 0}, TimingCase{"second_lags_one", 1, 4, 1},
                    TimingCase{"second_lags_two", 2, 4, 2}, TimingCase{"second_leads_one", -1, 4, -1},
                    TimingCase{"lagging_but_still", 1, 0, 0},
                    TimingCase{"lagging_in_a_steady_pan", 1, -1, 0}),
    [](const testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST(EyeTimingFinding, SaysWhichEyeIsLateAndTheCorrection) {
  StereoQc qc;
  add_eye_timing_finding(0, qc);
  EXPECT_TRUE(qc.findings.empty());
  add_eye_timing_finding(1, qc);
  add_eye_timing_finding(-2, qc);
  ASSERT_EQ(qc.findings.size(), 2u);
  EXPECT_EQ(qc.findings[0].code, "eyes_out_of_step");
  EXPECT_EQ(qc.findings[0].severity, QcSeverity::kFault);
  EXPECT_EQ(qc.findings[0].message,
            "the second eye shows what the first showed 1 frame earlier: it lags by 1 frame");
  EXPECT_EQ(qc.findings[0].correction, "advance the second eye by 1 frame (or delay the first)");
  EXPECT_EQ(qc.findings[1].value, 2);
  EXPECT_EQ(qc.findings[1].message,
            "the second eye shows what the first shows 2 frames later: it leads by 2 frames");
  EXPECT_STREQ(qc.status(), "faults");
}

}  // namespace
}  // namespace quorva
