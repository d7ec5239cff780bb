// The stereo QC on generated pairs with known faults, each at two strengths, and on clean pairs: each measure
// within its accuracy, each finding found, placed and given to the right eye, and clean pairs without faults.
#include "quorvagpu/stereo_qc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <string>

#include "quorvagpu/parallax.h"
#include "support/qc_scene.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

using test::QcPair;
using test::RgbImage;

// Every generated pair is 360 × 240 pixels.
constexpr int kWidth = 360;
constexpr int kHeight = 240;
constexpr int kDisplay = 640;  // a window of 21 pixels, a comfortable parallax of ±11.2

// The QC takes the matcher's findings as input, so a run keeps both together.
struct QcRun {
  ParallaxFindings matching;
  StereoQc qc;
};

// The matcher's settings as the program makes them at -d 640 -r 1.
ParallaxSettings program_settings() {
  // tan(1°) · 640 ≈ 11.17, so max_disparity = ceil(22.34) = 23, the search range is −23…23, and
  // window = 2 · 11 − 1 = 21.
  const double comfort = std::tan(3.1415926 / 180.0) * kDisplay;
  ParallaxSettings s;
  s.max_disparity = static_cast<int>(std::ceil(2 * comfort));
  s.min_disparity = -s.max_disparity;
  s.comfort = static_cast<float>(comfort);
  s.window = 2 * static_cast<int>(comfort) - 1;
  return s;
}

// Matches the pair and runs the QC as the program does.
QcRun run_qc(const QcPair& pair) {
  const ParallaxSettings s = program_settings();
  const std::vector<float> first = test::to_floats(pair.first);
  const std::vector<float> second = test::to_floats(pair.second);
  QcRun run;
  // The matcher must run first on the same float buffers, because its findings feed
  // assess_stereo_qc. Failures are recorded as expectations rather than returned, so callers still
  // get a result to inspect.
  EXPECT_TRUE(Binocular_ParallaxCompensate_Export(first.data(), second.data(), pair.first.width,
                                                  pair.first.height, s, run.matching)
                  .ok);
  const Status status = assess_stereo_qc(first.data(), second.data(), pair.first.width, pair.first.height,
                                         run.matching, s, {kDisplay}, QcLimits{}, run.qc);
  EXPECT_TRUE(status.ok) << status.message;
  return run;
}

QcPair ordinary_pair(const test::SecondEyeGeometry& geometry = {}) {
  return test::render_qc_pair(kWidth, kHeight, test::ordinary_layers(kWidth, kHeight), geometry);
}

// Returns pointers into qc.findings, which stay valid only while that StereoQc lives unchanged.
std::vector<const QcFinding*> with_code(const StereoQc& qc, const std::string& code) {
  std::vector<const QcFinding*> out;
  for (const QcFinding& f : qc.findings)
    if (f.code == code) out.push_back(&f);
  return out;
}

// Lists every finding with its severity, one per line, for failure messages.
std::string listed(const StereoQc& qc) {
  std::string text;
  for (const QcFinding& f : qc.findings)
    text += "\n  " + f.code + (f.severity == QcSeverity::kFault ? " (fault): " : " (warning): ") + f.message;
  return text;
}

// Rectangles are in the first eye: a mark of the second eye lies there moved by its parallax (4 pixels).
bool covers(const QcRegion& r, int x, int y, int margin = 5) {
  // Grows the rectangle by margin on each side, with right and bottom edges exclusive; r.x = 95,
  // width = 10 and margin 5 accept x from 90 to 109.
  return x >= r.x - margin && x < r.x + r.width + margin && y >= r.y - margin && y < r.y + r.height + margin;
}

// A fault of the second eye's geometry at one strength, the measure that must find it, and its finding.
struct GeometryCase {
  const char* name;
  test::SecondEyeGeometry fault;
  const char* code;
  QcSeverity severity;
};

class GeometryFaults : public testing::TestWithParam<GeometryCase> {};

// The measured geometry must match the planted fault within ±0.25 px, ±0.1° and ±0.002 in scale.
// The fit must also leave a residual under 0.25 px, which shows the model explains the pair.
TEST_P(GeometryFaults, AreMeasuredWithinTheirAccuracyAndCorrected) {
  const GeometryCase& c = GetParam();
  const StereoQc qc = run_qc(ordinary_pair(c.fault)).qc;
  ASSERT_TRUE(qc.geometry.measured);
  EXPECT_NEAR(qc.geometry.vertical_offset_px, c.fault.vertical_px, 0.25);
  EXPECT_NEAR(qc.geometry.rotation_deg, c.fault.rotation_deg, 0.1);
  EXPECT_NEAR(qc.geometry.scale, c.fault.scale, 0.002);
  EXPECT_LT(qc.geometry.residual_px, 0.25);
  const auto found = with_code(qc, c.code);
  ASSERT_EQ(found.size(), 1u) << listed(qc);
  EXPECT_EQ(found[0]->severity, c.severity) << found[0]->message;
  EXPECT_EQ(found[0]->eye, QcEye::kSecond);
  EXPECT_FALSE(found[0]->correction.empty());
  // The row matcher is not fooled into other findings: the dense findings are made on the corrected pair.
  EXPECT_EQ(qc.findings.size(), 1u) << listed(qc);
}

// Each kind of fault appears at two strengths: the weaker one must give a warning and the stronger
// one a fault.
INSTANTIATE_TEST_SUITE_P(
    SecondEye, GeometryFaults,
    testing::Values(GeometryCase{"lower_by_1_5", {1.5, 0, 1}, "vertical_misalignment", QcSeverity::kWarning},
                    GeometryCase{"higher_by_12", {-12, 0, 1}, "vertical_misalignment", QcSeverity::kFault},
                    GeometryCase{"turned_0_3", {0, 0.3, 1}, "rotation", QcSeverity::kWarning},
                    GeometryCase{"turned_back_1_0", {0, -1.0, 1}, "rotation", QcSeverity::kFault},
                    GeometryCase{"larger_by_1_percent", {0, 0, 1.01}, "scale_mismatch", QcSeverity::kWarning},
                    GeometryCase{"smaller_by_3_percent", {0, 0, 0.97}, "scale_mismatch", QcSeverity::kFault}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return std::string(info.param.name); });

TEST(StereoQcGeometry, SignsFollowTheReport) {
  // Lower in the second eye is a positive offset; counter-clockwise a positive rotation.
  const StereoQc qc = run_qc(ordinary_pair({2.0, 0.5, 1})).qc;
  EXPECT_NEAR(qc.geometry.vertical_offset_px, 2.0, 0.25);
  EXPECT_NEAR(qc.geometry.rotation_deg, 0.5, 0.1);
  const auto vertical = with_code(qc, "vertical_misalignment");
  ASSERT_EQ(vertical.size(), 1u);
  EXPECT_NE(vertical[0]->message.find("lower"), std::string::npos) << vertical[0]->message;
  EXPECT_NE(vertical[0]->correction.find("up by 2.0"), std::string::npos) << vertical[0]->correction;
  const auto rotation = with_code(qc, "rotation");
  ASSERT_EQ(rotation.size(), 1u);
  EXPECT_NE(rotation[0]->correction.find("0.50 degrees clockwise"), std::string::npos)
      << rotation[0]->correction;
}

// A grade of the second eye at one strength and the finding it must give.
struct GradeCase {
  const char* name;
  double gain[3];
  double offset[3];
  const char* code;
  QcSeverity severity;
};

class GradeFaults : public testing::TestWithParam<GradeCase> {};

TEST_P(GradeFaults, GainsAreMeasuredWithinAPercent) {
  const GradeCase& c = GetParam();
  QcPair pair = ordinary_pair();
  test::grade(pair.second, c.gain, c.offset);
  const StereoQc qc = run_qc(pair).qc;
  ASSERT_TRUE(qc.colour.measured);
  for (int ch = 0; ch < 3; ++ch) {
    // The gain tolerance is relative, so 1.2 allows ±0.012, while offsets allow an absolute ±1.5.
    EXPECT_NEAR(qc.colour.gain[ch], c.gain[ch], 0.01 * c.gain[ch]) << "channel " << ch;
    EXPECT_NEAR(qc.colour.offset[ch], c.offset[ch], 1.5) << "channel " << ch;
  }
  const auto found = with_code(qc, c.code);
  ASSERT_EQ(found.size(), 1u) << listed(qc);
  EXPECT_EQ(found[0]->severity, c.severity) << found[0]->message;
  EXPECT_EQ(found[0]->eye, QcEye::kSecond);
  // A grade over the whole eye must not also be reported as a local one-eye difference.
  EXPECT_TRUE(with_code(qc, "one_eye_difference").empty()) << listed(qc);
}

// blue_lift combines a 0.95 gain with a +20 offset on blue. The two darker cases scale all
// channels equally and must give brightness_mismatch rather than colour_mismatch.
INSTANTIATE_TEST_SUITE_P(
    SecondEye, GradeFaults,
    testing::Values(
        GradeCase{"red_plus_8_percent", {1.08, 1, 1}, {0, 0, 0}, "colour_mismatch", QcSeverity::kWarning},
        GradeCase{"red_plus_20_percent", {1.2, 1, 1}, {0, 0, 0}, "colour_mismatch", QcSeverity::kFault},
        GradeCase{"blue_lift", {1, 1, 0.95}, {0, 0, 20}, "colour_mismatch", QcSeverity::kFault},
        GradeCase{"darker_by_6_percent",
                  {0.94, 0.94, 0.94},
                  {0, 0, 0},
                  "brightness_mismatch",
                  QcSeverity::kWarning},
        GradeCase{"darker_by_25_percent",
                  {0.75, 0.75, 0.75},
                  {0, 0, 0},
                  "brightness_mismatch",
                  QcSeverity::kFault}),
    [](const testing::TestParamInfo<GradeCase>& info) { return std::string(info.param.name); });

// Blurring the first eye makes it the softer one, so the ratio must exceed 1.3 and the finding
// must name the first eye; sigma 1.5 must give a fault and 0.6 a warning.
TEST(StereoQcSharpness, TheSofterEyeIsNamedAtBothStrengths) {
  for (const double sigma : {0.6, 1.5}) {
    QcPair pair = ordinary_pair();
    test::blur(pair.first, sigma);
    const StereoQc qc = run_qc(pair).qc;
    EXPECT_GT(qc.sharpness_ratio, 1.3) << "sigma " << sigma;
    const auto found = with_code(qc, "sharpness_mismatch");
    ASSERT_EQ(found.size(), 1u) << listed(qc);
    EXPECT_EQ(found[0]->eye, QcEye::kFirst);
    EXPECT_EQ(found[0]->severity, sigma > 1 ? QcSeverity::kFault : QcSeverity::kWarning) << found[0]->message;
  }
}

// A mark put into one eye at one strength, where it is, and the eye that shows it.
struct MarkCase {
  const char* name;
  std::function<void(QcPair&)> put;
  int x;
  int y;
  QcEye eye;
  const char* words;
};

class OneEyeMarks : public testing::TestWithParam<MarkCase> {};

TEST_P(OneEyeMarks, AreFoundInTheirEyeAndPlaced) {
  const MarkCase& c = GetParam();
  QcPair pair = ordinary_pair();
  c.put(pair);
  const StereoQc qc = run_qc(pair).qc;
  const auto found = with_code(qc, "one_eye_difference");
  ASSERT_EQ(found.size(), 1u) << listed(qc);
  EXPECT_EQ(found[0]->eye, c.eye) << found[0]->message;
  EXPECT_NE(found[0]->message.find(c.words), std::string::npos) << found[0]->message;
  ASSERT_FALSE(found[0]->regions.empty());
  // The margin of 5 allows for the 4-pixel parallax between an eye's mark and its place in the
  // first eye.
  EXPECT_TRUE(covers(found[0]->regions[0], c.x, c.y))
      << found[0]->regions[0].x << ", " << found[0]->regions[0].y;
  // The method's window is far larger: marks are what it would miss.
  EXPECT_LT(std::min(found[0]->regions[0].width, found[0]->regions[0].height), 21);
}

INSTANTIATE_TEST_SUITE_P(
    EitherEye, OneEyeMarks,
    testing::Values(MarkCase{"faint_dust", [](QcPair& p) { test::mark_disc(p.second, 100, 60, 2.5, 0.5); },
                             100, 60, QcEye::kSecond, "dark spot"},
                    MarkCase{"dark_dust", [](QcPair& p) { test::mark_disc(p.first, 280, 40, 4, 0.15); }, 280,
                             40, QcEye::kFirst, "dark spot"},
                    MarkCase{"faint_flare", [](QcPair& p) { test::flare(p.first, 60, 200, 3, 70); }, 60, 200,
                             QcEye::kFirst, "bright spot"},
                    MarkCase{"strong_flare", [](QcPair& p) { test::flare(p.second, 320, 60, 4, 140); }, 320,
                             60, QcEye::kSecond, "bright spot"},
                    MarkCase{"scratch", [](QcPair& p) { test::scratch(p.second, 250, 20, 60, 230); }, 250, 40,
                             QcEye::kSecond, "scratch"},
                    MarkCase{"dark_scratch", [](QcPair& p) { test::scratch(p.first, 30, 150, 230, 10); }, 30,
                             190, QcEye::kFirst, "scratch"}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

// Swapping the rendered eyes must raise the finding, and swapping them back on the same pair must
// remove it, so the finding depends only on eye order.
TEST(StereoQcStructure, SwappedEyesAreToldFromTheOcclusions) {
  QcPair pair = ordinary_pair();
  std::swap(pair.first, pair.second);
  const StereoQc swapped = run_qc(pair).qc;
  const auto found = with_code(swapped, "swapped_eyes");
  ASSERT_EQ(found.size(), 1u) << listed(swapped);
  EXPECT_EQ(found[0]->severity, QcSeverity::kFault);
  EXPECT_EQ(found[0]->term, "SWAPPED-EYES");
  std::swap(pair.first, pair.second);
  EXPECT_TRUE(with_code(run_qc(pair).qc, "swapped_eyes").empty());
}

// A textured layer touching the left edge, or reaching the right edge at 288 + 72 = 360, is put in
// front of the screen. At −2.5 px it must give a warning and at −14 px a fault, the threshold
// lying past −10.
TEST(StereoQcStructure, ContentBeforeTheScreenCutByASideEdgeIsAWindowViolation) {
  for (const double parallax : {-2.5, -14.0}) {
    for (const bool left : {true, false}) {
      SCOPED_TRACE(std::to_string(parallax) + (left ? " at the left" : " at the right"));
      auto layers = test::ordinary_layers(kWidth, kHeight);
      layers.push_back({left ? 0.0 : 0.8 * kWidth, 0.1 * kHeight, 0.2 * kWidth, 0.3 * kHeight, parallax, 31});
      const StereoQc qc = run_qc(test::render_qc_pair(kWidth, kHeight, layers)).qc;
      const auto found = with_code(qc, "window_violation");
      ASSERT_EQ(found.size(), 1u) << listed(qc);
      EXPECT_NE(found[0]->message.find(left ? "left edge" : "right edge"), std::string::npos)
          << found[0]->message;
      EXPECT_EQ(found[0]->severity, parallax < -10 ? QcSeverity::kFault : QcSeverity::kWarning);
      EXPECT_EQ(found[0]->term, "FRAME-VIOLATION");
      ASSERT_EQ(found[0]->regions.size(), 1u);
      const QcRegion& r = found[0]->regions[0];
      // The reported region must touch the frame edge itself: x = 0 on the left, or x + width =
      // 360 on the right.
      EXPECT_EQ(left ? r.x : r.x + r.width, left ? 0 : kWidth);
      EXPECT_NEAR(r.y, 0.1 * kHeight, 4);
      EXPECT_NEAR(r.height, 0.3 * kHeight, 8);
    }
  }
}

TEST(StereoQcParallax, PercentilesAndTheConvergenceShift) {
  // Everything behind the screen, the background beyond the comfortable range.
  const std::vector<test::QcLayer> layers = {{0, 0, 0, 0, 16, 41}, {90, 60, 150, 120, 6, 42}};
  const StereoQc qc = run_qc(test::render_qc_pair(kWidth, kHeight, layers)).qc;
  ASSERT_TRUE(qc.parallax.measured);
  EXPECT_NEAR(qc.parallax.p2_px, 6, 0.3);
  EXPECT_NEAR(qc.parallax.p98_px, 16, 0.3);
  // atan(16 / 640) ≈ 0.025 rad ≈ 1.43°.
  EXPECT_NEAR(qc.parallax.p98_deg, std::atan(16.0 / kDisplay) * 180 / 3.14159265358979, 0.03);
  // −11 equals minus the midpoint of 6 and 16, which would move the range to −5…+5, inside the
  // comfort of ±11.2.
  EXPECT_NEAR(qc.parallax.convergence_shift_px, -11, 0.3);
  const auto found = with_code(qc, "excessive_parallax");
  ASSERT_EQ(found.size(), 1u) << listed(qc);
  EXPECT_NE(found[0]->message.find("behind the screen"), std::string::npos);
  EXPECT_NE(found[0]->correction.find("shift the second eye left by"), std::string::npos)
      << found[0]->correction;
  EXPECT_EQ(found[0]->term, "CONVERGENCE-DISTANCE");
}

TEST(StereoQcCleanPairs, PassOrWarnButHaveNoFault) {
  // A clean pair must pass outright, with over 100 textured points and over 80 % of them reliable.
  const StereoQc ordinary = run_qc(ordinary_pair()).qc;
  EXPECT_STREQ(ordinary.status(), "pass") << listed(ordinary);
  EXPECT_GT(ordinary.textured_points, 100);
  EXPECT_GT(ordinary.reliable_share, 0.8);
  // A repetitive pattern: the matching cannot tell its periods apart, and says so, without a fault.
  auto layers = test::ordinary_layers(kWidth, kHeight);
  // A checkerboard background repeats, so its periods cannot be told apart. The QC must flag the
  // matching as unreliable instead of reading a wrong period as large parallax.
  layers[0].checkerboard = true;
  const StereoQc repetitive = run_qc(test::render_qc_pair(kWidth, kHeight, layers)).qc;
  EXPECT_STRNE(repetitive.status(), "faults") << listed(repetitive);
  const auto found = with_code(repetitive, "unreliable_matching");
  ASSERT_EQ(found.size(), 1u) << listed(repetitive);
  EXPECT_FALSE(found[0]->regions.empty());
  EXPECT_TRUE(with_code(repetitive, "excessive_parallax").empty());
}

// A flag already set stops the QC at once with stopped set and ok false. Clearing it and rerunning
// with the same matching and the same StereoQc must then give a full, measured result.
TEST(StereoQcStop, AStopFlagEndsThePassAtItsNextLaunchAndSaysItStopped) {
  const QcPair pair = ordinary_pair();
  const ParallaxSettings s = program_settings();
  const std::vector<float> first = test::to_floats(pair.first);
  const std::vector<float> second = test::to_floats(pair.second);
  ParallaxFindings matching;
  ASSERT_TRUE(
      Binocular_ParallaxCompensate_Export(first.data(), second.data(), kWidth, kHeight, s, matching).ok);
  std::atomic<bool> stop{true};
  StereoQc qc;
  Status status = assess_stereo_qc(first.data(), second.data(), kWidth, kHeight, matching, s, {kDisplay},
                                   QcLimits{}, qc, &stop);
  EXPECT_FALSE(status.ok);
  EXPECT_TRUE(status.stopped) << status.message;
  stop = false;
  status = assess_stereo_qc(first.data(), second.data(), kWidth, kHeight, matching, s, {kDisplay}, QcLimits{},
                            qc, &stop);
  EXPECT_TRUE(status.ok) << status.message;
  EXPECT_FALSE(status.stopped);
  EXPECT_TRUE(qc.geometry.measured);
}

}  // namespace
}  // namespace quorva
