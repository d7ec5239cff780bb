// The stereo QC on a real photographic pair: Debian's calibrated, rectified "motorcycle" pair (written by
// scripts/export_motorcycle.py before these tests run). Rectified, its geometry is known: no vertical offset,
// no rotation, the same scale. Faults of known size put into its second eye must be measured as such.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "quorvagpu/parallax.h"
#include "quorvagpu/stereo_qc.h"
#include "support/qc_scene.h"
#include "support/stereo_scene.h"

namespace quorva {
namespace {

using test::RgbImage;

// Viewed from four picture widths (a 741-pixel picture at -d 741 -r 4) a degree is 51.7 pixels.
constexpr double kDistance = 741.0 * 4;
// The pair as photographed lies wholly before the screen; moving the second eye 58 pixels right (and
// cropping both) puts its nearest point on the screen plane, as a stereographer would deliver it.
constexpr int kConvergence = 58;

RgbImage read_ppm(const std::string& path) {
  auto in = OIIO::ImageInput::open(path);
  EXPECT_TRUE(in) << "the pair is written by scripts/export_motorcycle.py: " << path;
  RgbImage image;
  if (!in) return image;
  image.width = in->spec().width;
  image.height = in->spec().height;
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  EXPECT_TRUE(in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, image.rgb.data()));
  return image;
}

RgbImage columns(const RgbImage& image, int first, int count) {
  RgbImage out;
  out.width = count;
  out.height = image.height;
  for (int y = 0; y < image.height; ++y)
    out.rgb.insert(out.rgb.end(), image.at(first, y), image.at(first, y) + 3 * count);
  return out;
}

class RealPairQc : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    const RgbImage left = read_ppm(std::string(MOTORCYCLE_DIR) + "/left.ppm");
    const RgbImage right = read_ppm(std::string(MOTORCYCLE_DIR) + "/right.ppm");
    if (left.width <= kConvergence) return;
    first_ = new RgbImage(columns(left, kConvergence, left.width - kConvergence));
    second_ = new RgbImage(columns(right, 0, right.width - kConvergence));
    clean_ = new StereoQc(run_qc(*second_));
  }
  static void TearDownTestSuite() {
    delete first_;
    delete second_;
    delete clean_;
  }
  void SetUp() override { ASSERT_NE(clean_, nullptr); }

  static StereoQc run_qc(const RgbImage& second, double distance = kDistance) {
    const double comfort = std::tan(3.1415926 / 180.0) * distance;
    ParallaxSettings s;
    s.max_disparity = static_cast<int>(std::ceil(2 * comfort));
    s.min_disparity = -s.max_disparity;
    s.comfort = static_cast<float>(comfort);
    s.window = 2 * static_cast<int>(comfort) - 1;
    const std::vector<float> a = test::to_floats(*first_);
    const std::vector<float> b = test::to_floats(second);
    ParallaxFindings matching;
    EXPECT_TRUE(
        Binocular_ParallaxCompensate_Export(a.data(), b.data(), first_->width, first_->height, s, matching)
            .ok);
    StereoQc qc;
    const Status status =
        assess_stereo_qc(a.data(), b.data(), first_->width, first_->height, matching, s, {distance}, {}, qc);
    EXPECT_TRUE(status.ok) << status.message;
    return qc;
  }

  static RgbImage* first_;
  static RgbImage* second_;
  static StereoQc* clean_;
};

RgbImage* RealPairQc::first_ = nullptr;
RgbImage* RealPairQc::second_ = nullptr;
StereoQc* RealPairQc::clean_ = nullptr;

std::string listed(const StereoQc& qc) {
  std::string text;
  for (const QcFinding& f : qc.findings)
    text += "\n  " + f.code + (f.severity == QcSeverity::kFault ? " (fault): " : " (warning): ") + f.message;
  return text;
}

TEST_F(RealPairQc, TheRectifiedPairHasItsKnownGeometryAndNoFault) {
  const StereoQc& qc = *clean_;
  ASSERT_TRUE(qc.geometry.measured);
  EXPECT_GT(qc.textured_points, 100);
  EXPECT_NEAR(qc.geometry.vertical_offset_px, 0, 0.25);
  EXPECT_NEAR(qc.geometry.rotation_deg, 0, 0.1);
  EXPECT_NEAR(qc.geometry.scale, 1, 0.002);
  EXPECT_STRNE(qc.status(), "faults") << listed(qc);
  // Its parallax, known from the ground truth: 7 to 60 pixels before the screen, moved back by 58.
  EXPECT_NEAR(qc.parallax.p2_px, -60 + kConvergence, 4);
  EXPECT_NEAR(qc.parallax.p98_px, -7 + kConvergence, 4);
}

// From two picture widths the window is half as wide, so smaller differences count as marks: the bands
// that each eye alone sees beside the nearer objects' edges (the fork before the indicator, the handlebar
// before the shelves) must not be taken for dust on one eye.
TEST_F(RealPairQc, SeenFromNearerTheRectifiedPairStillHasNoFault) {
  const StereoQc qc = run_qc(*second_, kDistance / 2);
  EXPECT_STRNE(qc.status(), "faults") << listed(qc);
}

TEST_F(RealPairQc, GeometryPutIntoTheSecondEyeIsMeasuredWithinItsAccuracy) {
  const test::SecondEyeGeometry fault{4.0, 0.4, 1.008};  // 4 pixels: 0.08 degrees from this far
  const StereoQc qc = run_qc(test::transformed(*second_, fault));
  ASSERT_TRUE(qc.geometry.measured);
  EXPECT_NEAR(qc.geometry.vertical_offset_px - clean_->geometry.vertical_offset_px, fault.vertical_px, 0.25);
  EXPECT_NEAR(qc.geometry.rotation_deg - clean_->geometry.rotation_deg, fault.rotation_deg, 0.1);
  EXPECT_NEAR(qc.geometry.scale / clean_->geometry.scale, fault.scale, 0.002);
  for (const char* code : {"vertical_misalignment", "rotation", "scale_mismatch"}) {
    bool found = false;
    for (const QcFinding& f : qc.findings) found = found || f.code == code;
    EXPECT_TRUE(found) << code << listed(qc);
  }
}

TEST_F(RealPairQc, GainsPutIntoTheSecondEyeAreMeasuredWithinAPercent) {
  RgbImage graded = *second_;
  const double gain[3] = {1.08, 0.95, 1.0};
  const double offset[3] = {0, 0, 0};
  test::grade(graded, gain, offset);
  const StereoQc qc = run_qc(graded);
  ASSERT_TRUE(qc.colour.measured);
  // Against the pair's own difference between its cameras, which the clean pair measures.
  for (int c = 0; c < 3; ++c) {
    const double mean = clean_->colour.first_mean[c];
    const double clean_level = clean_->colour.gain[c] * mean + clean_->colour.offset[c];
    const double graded_level = qc.colour.gain[c] * mean + qc.colour.offset[c];
    EXPECT_NEAR(graded_level / clean_level, gain[c], 0.01 * gain[c]) << "channel " << c;
  }
  bool found = false;
  for (const QcFinding& f : qc.findings) found = found || f.code == "colour_mismatch";
  EXPECT_TRUE(found) << listed(qc);
}

}  // namespace
}  // namespace quorva
