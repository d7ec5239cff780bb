/*
 * Drives Session::judge on synthetic stereo pairs and checks what it reports and what it leaves
 * behind. A StepLog observer records each callback, so the tests see the order portrait, prepared,
 * matched, qc, checking and where a run stops. A run stops on a failure the observer returns, on a
 * stop flag set before the call, or before any step when the pair is refused. Other tests compare
 * a landscape pair with the same pair turned by hand, the split between refusals and failures, and
 * the clamping of out-of-range colours in the caller's own buffers.
 */
#include "quorvagpu/judgement.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "support/stereo_scene.h"

namespace quorva {
namespace {

// At -d 640 one degree is 11.2 pixels: the nearest rectangle (17 pixels nearer) lies beyond the comfortable
// range of one degree. 160 × 120: a landscape pair, which the judgement turns to portrait.
test::StereoScene near_scene() {
  return test::make_stereo_scene(
      160, 120, {{0, 0, 0, 0, 3, 0, 21}, {30, 20, 60, 50, -5, 0, 22}, {70, 50, 50, 45, -17, 0, 23}});
}

// Copies the test helper's 8-bit pixels into a float ColourImage of the same width and height.
ColourImage eye(const test::RgbImage& image) { return {image.width, image.height, test::to_floats(image)}; }

// Display_Resolution 640 is the -d value the scene's comment is worked out for. compensate
// switches the matching on, which adds the matched step and the parallax report. qc adds the QC
// pass after the matching.
JudgementConditions conditions(bool compensate, bool qc) {
  JudgementConditions c;
  c.Display_Resolution = 640;
  c.parallax.mode = compensate ? ParallaxMode::kCompensate : ParallaxMode::kNone;
  c.parallax.qc = qc;
  return c;
}

// Writes down every step it is told, in order; refuses the matching when asked to.
class StepLog : public JudgementSteps {
 public:
  explicit StepLog(bool refuse_matching = false) : refuse_matching_(refuse_matching) {}
  // Receives the portrait size, so a 160 × 120 landscape pair logs "portrait 120x160".
  void portrait(int clos, int rows) override {
    steps.push_back("portrait " + std::to_string(clos) + "x" + std::to_string(rows));
  }
  void prepared(const ViewingGeometry& g) override {
    steps.push_back("prepared " + std::to_string(g.windowsize));
  }
  // A failing Status returned here ends judge with that same message, as the failure test below
  // expects.
  Status matched(const ParallaxReport&) override {
    steps.push_back("matched");
    return refuse_matching_ ? failed("the disparity map cannot be written") : Status{};
  }
  void qc_assessed(const StereoQc&) override { steps.push_back("qc"); }
  void checking(const ViewingGeometry&) override { steps.push_back("checking"); }
  std::vector<std::string> steps;

 private:
  bool refuse_matching_;
};

struct StepsCase {
  const char* name;
  bool compensate;
  bool qc;
  std::vector<std::string> steps;
};

class StepsOfAJudgement : public testing::TestWithParam<StepsCase> {};

TEST_P(StepsOfAJudgement, AreToldInOrderAndTheVerdictTakesTheMatchingIn) {
  const StepsCase& c = GetParam();
  const test::StereoScene scene = near_scene();
  ColourImage first = eye(scene.first);
  ColourImage second = eye(scene.second);
  Session session;
  ASSERT_TRUE(session.status().ok) << session.status().message;
  StepLog log;
  Judgement judgement;
  const Status status = session.judge(first, second, conditions(c.compensate, c.qc), QcLimits{},
                                      Keeping::kVerdict, judgement, &log);
  ASSERT_TRUE(status.ok) << status.message;
  EXPECT_EQ(log.steps, c.steps);
  EXPECT_EQ(judgement.width, 160);
  EXPECT_EQ(judgement.height, 120);
  EXPECT_TRUE(judgement.findings.geometry.transposed);
  EXPECT_EQ(first.width, 160) << "the eyes are left as the user gave them";
  EXPECT_EQ(judgement.parallax.has_value(), c.compensate);
  EXPECT_EQ(judgement.qc.has_value(), c.qc);
  // Only with compensation is there a parallax report, so the optional is dereferenced only inside
  // this branch.
  if (c.compensate) {
    EXPECT_FALSE(judgement.parallax->findings.excessive.empty());
    EXPECT_EQ(judgement.parallax->findings.width, 160) << "matched in the frame the user gave";
    EXPECT_TRUE(judgement.findings.can_form()) << "the compensated views pass both checks";
    EXPECT_FALSE(judgement.can_form()) << "the rectangle beyond the comfortable range decides";
  }
}

// The parameter's name becomes the test's name. Each case lists the steps its mode adds: matched
// only when compensating, and qc only with compensation and QC together.
INSTANTIATE_TEST_SUITE_P(
    Modes, StepsOfAJudgement,
    testing::Values(
        StepsCase{"same_positions", false, false, {"portrait 120x160", "prepared 21", "checking"}},
        StepsCase{"compensated", true, false, {"portrait 120x160", "prepared 21", "matched", "checking"}},
        StepsCase{
            "compensated_qc", true, true, {"portrait 120x160", "prepared 21", "matched", "qc", "checking"}}),
    [](const testing::TestParamInfo<StepsCase>& info) { return std::string(info.param.name); });

// The eye reflected about its diagonal.
ColourImage turned(const ColourImage& image) {
  // Width and height swap, and pixel (x, y) of the source lands at column y of row x. For a 160 ×
  // 120 eye, pixel (5, 2) goes to float 3 · (5 · 120 + 2) of the 120-wide result.
  ColourImage t{image.height, image.width, std::vector<float>(image.rgb.size())};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < 3; ++c) t.rgb[3 * (x * t.width + y) + c] = image.rgb[3 * (y * image.width + x) + c];
    }
  }
  return t;
}

// A landscape pair is turned as the checks take it: every window of both checks, at every sampling offset,
// is what the same pair given in portrait finds, in both modes. A scene with a colour cast, so that the
// colour check's means are not all zero, and the near rectangle for the contour check.
TEST(Judgement, ALandscapePairIsFoundAsTheSamePairGivenInPortrait) {
  test::StereoScene scene = near_scene();
  // Sets the blue channel of a 50 × 30 block in the second eye only, a difference the colour check
  // counts.
  for (int y = 80; y < 110; ++y) {
    for (int x = 100; x < 150; ++x) scene.second.at(x, y)[2] = 250;
  }
  // Runs both transform modes, since each sums its windows its own way and both must be unaffected
  // by the turn.
  for (const TransformMode mode : {TransformMode::exact, TransformMode::fast}) {
    JudgementConditions c = conditions(false, false);
    c.mode = mode;
    Session session;
    Judgement as_given, as_portrait;
    ColourImage first = eye(scene.first), second = eye(scene.second);
    ColourImage first_portrait = turned(first), second_portrait = turned(second);
    ASSERT_TRUE(session.judge(first, second, c, QcLimits{}, Keeping::kEverything, as_given).ok);
    ASSERT_TRUE(
        session.judge(first_portrait, second_portrait, c, QcLimits{}, Keeping::kEverything, as_portrait).ok);
    const Findings& a = as_given.findings;
    const Findings& b = as_portrait.findings;
    EXPECT_TRUE(a.geometry.transposed);
    EXPECT_FALSE(b.geometry.transposed);
    EXPECT_GT(a.lumcolor.count, 0) << "the cast is found";
    // Compared with exact equality, not a tolerance: turning the pair must not change a single
    // float of the colour check's window means.
    EXPECT_EQ(a.lumcolor.mean_difference, b.lumcolor.mean_difference);
    EXPECT_EQ(a.lumcolor.flagged, b.lumcolor.flagged);
    ASSERT_EQ(a.contour.offsets.size(), b.contour.offsets.size());
    for (std::size_t k = 0; k < a.contour.offsets.size(); ++k) {
      EXPECT_EQ(a.contour.offsets[k].count, b.contour.offsets[k].count) << "offset " << k;
      EXPECT_EQ(a.contour.offsets[k].merged, b.contour.offsets[k].merged) << "offset " << k;
    }
    EXPECT_EQ(first.width, 160) << "the eyes are left as given";
  }
}

TEST(Judgement, AFailureTheCallerReturnsEndsItWithThatFailure) {
  const test::StereoScene scene = near_scene();
  ColourImage first = eye(scene.first);
  ColourImage second = eye(scene.second);
  Session session;
  // The log refuses the matching, so judge gets a failing Status from the matched callback.
  StepLog log(true);
  Judgement judgement;
  const Status status =
      session.judge(first, second, conditions(true, true), QcLimits{}, Keeping::kVerdict, judgement, &log);
  EXPECT_FALSE(status.ok);
  // A failure from the observer is not counted as a refusal; the status keeps that for faults in
  // the conditions.
  EXPECT_FALSE(status.refused);
  EXPECT_EQ(status.message, "the disparity map cannot be written");
  EXPECT_EQ(log.steps.back(), "matched") << "neither the QC pass nor the checks ran";
}

TEST(Judgement, AStopFlagEndsTheMatchingAndSaysItStopped) {
  const test::StereoScene scene = near_scene();
  ColourImage first = eye(scene.first);
  ColourImage second = eye(scene.second);
  Session session;
  // The flag is already set when judge starts. The two steps before the matching still run, and
  // the matching, which reads the flag, ends the judgement as stopped.
  const std::atomic<bool> stop{true};
  session.set_stop_flag(&stop);
  StepLog log;
  Judgement judgement;
  const Status status =
      session.judge(first, second, conditions(true, true), QcLimits{}, Keeping::kVerdict, judgement, &log);
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(status.stopped) << status.message;
  const std::vector<std::string> before_matching{"portrait 120x160", "prepared 21"};
  EXPECT_EQ(log.steps, before_matching) << "the matching reads the session's flag";
}

TEST(Judgement, MemoryTheMachineDoesNotHaveIsAFailureNotARefusal) {
  ASSERT_TRUE(available_memory().has_value()) << "this machine says how much memory it has";
  // Running short of memory is reported as a failure, not as a fault of the viewing conditions.
  const Status status = memory_for_pair(1920, 1080, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(status.ok);
  EXPECT_FALSE(status.refused);
  // rfind from position 0 returns 0 only when the message starts with the given text, so this
  // tests a prefix.
  EXPECT_EQ(status.message.rfind("judging 1920 \u00d7 1080 pixels needs about ", 0), 0u) << status.message;
  EXPECT_TRUE(memory_for_pair(1920, 1080, 1).ok);
}

struct RefusalCase {
  const char* name;
  int first_width, first_height, second_width, second_height;
  int display_resolution;
  bool refused;  // the conditions' fault, as opposed to a failure
  const char* message;
};

class JudgementRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(JudgementRefusal, SaysWhyAndWhoseFaultItIs) {
  const RefusalCase& c = GetParam();
  ColourImage first;
  ColourImage second;
  ASSERT_TRUE(first.Allocate(c.first_width, c.first_height));
  ASSERT_TRUE(second.Allocate(c.second_width, c.second_height));
  JudgementConditions conditions;
  conditions.Display_Resolution = c.display_resolution;
  Session session;
  StepLog log;
  Judgement judgement;
  const Status status =
      session.judge(first, second, conditions, QcLimits{}, Keeping::kVerdict, judgement, &log);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.refused, c.refused);
  EXPECT_EQ(status.message, c.message);
  EXPECT_TRUE(log.steps.empty()) << "refused before any step";
}

// Eyes of two sizes are a failure, while the two window cases are refusals. At -d 1280 the window
// is 43, more than the 30 × 40 portrait pair allows. At -d 100 it is 1, below the least of 3.
INSTANTIATE_TEST_SUITE_P(
    Pairs, JudgementRefusal,
    testing::Values(
        RefusalCase{"eyes_of_two_sizes", 40, 30, 30, 40, 640, false,
                    "the eyes are not the same size: the first is 40 x 30 pixels, the second 30 x 40"},
        RefusalCase{"window_larger_than_the_images", 40, 30, 40, 30, 1280, true,
                    "the images (30 x 40 pixels in portrait) are smaller than one analysis window of "
                    "43 x 43 pixels, so nothing can be judged"},
        RefusalCase{"window_below_the_smallest", 40, 30, 40, 30, 100, true,
                    "the viewing conditions (-d 100, -r 1.000000) give an analysis window of 1 pixel; "
                    "at least 3 are needed, so nothing can be judged"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// judge writes the clamped values back into the caller's buffers: NaN and -infinity become 0,
// values above 255 become 255 and negatives become 0. The expectations read these from first and
// second themselves.
TEST(Judgement, ValuesOutsideTheColourRangeAreBroughtIntoItFirst) {
  ColourImage first;
  ColourImage second;
  ASSERT_TRUE(first.Allocate(30, 30));
  ASSERT_TRUE(second.Allocate(30, 30));
  first.rgb[0] = NAN;
  first.rgb[1] = -INFINITY;
  first.rgb[2] = 300.0f;
  second.rgb[0] = -1.0f;
  JudgementConditions conditions;
  conditions.Display_Resolution = 640;
  Session session;
  Judgement judgement;
  ASSERT_TRUE(session.judge(first, second, conditions, QcLimits{}, Keeping::kVerdict, judgement).ok);
  EXPECT_EQ(first.rgb[0], 0.0f);
  EXPECT_EQ(first.rgb[1], 0.0f);
  EXPECT_EQ(first.rgb[2], 255.0f);
  EXPECT_EQ(second.rgb[0], 0.0f);
}

}  // namespace
}  // namespace quorva
