// The compensated mode run as a user runs it, on layered textured pairs with a known parallax field.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <cmath>

#include "support/bmp_writer.h"
#include "support/program_run.h"
#include "support/qc_scene.h"
#include "support/stereo_scene.h"
#include "support/temp_dir.h"

namespace quorva {
namespace {

using test::ProgramRun;
using test::SceneLayer;

// The checks look for the verdict followed by two more newlines, so the whole block must end the
// output as written.
const char* const kCanForm =
    "\n\nQUORVA Result: \n The two input images can form a comfortable single vision.\n\n";
const char* const kCanNotForm =
    "\n\nQUORVA Result: \n The two input images can NOT form a comfortable single vision.\n\n";

// At -d 640 one degree is 11.2 pixels and the window 21: a softly shaded background behind the screen and
// two textured rectangles in front of it, all within the comfortable range unless `nearest_dx` is beyond it.
test::StereoScene scene(int nearest_dx = -9, int dy = 0) {
  // dy moves every layer alike, so a non-zero dy lowers or raises the whole second eye.
  return test::make_stereo_scene(
      160, 120,
      {{0, 0, 0, 0, 3, dy, 21}, {30, 20, 60, 50, -5, dy, 22}, {70, 50, 50, 45, nearest_dx, dy, 23}});
}

test::RgbImage with_colour_cast(test::RgbImage image) {
  // Sets blue, the third byte of each pixel, to full across the whole image.
  for (std::size_t i = 0; i < image.rgb.size(); i += 3) image.rgb[i + 2] = 255;
  return image;
}

// Dark stripes along the rows over a patch that only this eye sees.
test::RgbImage with_stripes(test::RgbImage image) {
  // Only rows with y % 8 below 3 are painted: rows 10, 16 to 18, 24 to 26 and so on up to 42. For
  // other rows the column loop ends at once.
  for (int y = 10; y < 45; ++y) {
    for (int x = 124; x < 156 && y % 8 < 3; ++x) std::fill_n(image.at(x, y), 3, 0);
  }
  return image;
}

// A clean landscape pair of 360 × 240 pixels: the window grid leaves a strip of 3 columns at the right edge,
// too narrow to judge alone.
test::StereoScene clean_pair_with_a_narrow_strip() {
  // 17 windows of 21 cover 357 columns, leaving 3.
  const test::QcPair pair = test::render_qc_pair(360, 240, test::ordinary_layers(360, 240));
  // No truth map is given; these pairs are judged only by the verdict.
  return {pair.first, pair.second, {}};
}

// The same pair whose background is a chequer of 8-pixel squares: its periods match as well as the truth.
test::StereoScene clean_pair_with_a_repetitive_background() {
  std::vector<test::QcLayer> layers = test::ordinary_layers(360, 240);
  // Only the first layer turns into the chequer.
  layers[0].checkerboard = true;
  const test::QcPair pair = test::render_qc_pair(360, 240, layers);
  return {pair.first, pair.second, {}};
}

class ParallaxProgramTest : public testing::Test {
 protected:
  ProgramRun run(const test::RgbImage& first, const test::RgbImage& second,
                 std::vector<std::string> options) {
    // Every run rewrites left.bmp and right.bmp in the same directory and puts -d 640 before the
    // case's options. The program runs with that directory as its working directory.
    std::vector<std::string> arguments{images_.file("left.bmp"), images_.file("right.bmp"), "-d", "640"};
    test::write_bmp(arguments[0], first);
    test::write_bmp(arguments[1], second);
    arguments.insert(arguments.end(), options.begin(), options.end());
    return test::run_quorva(arguments, images_.path());
  }
  // Runs the compensated mode on `pair` with --disparity-out `map`, and reads the map back.
  void expect_the_disparity_map_of(const test::StereoScene& pair, const std::string& map);
  // Holds the inputs. The refusal tests check it still contains only the two BMPs, so nothing else
  // was written.
  test::TempDir images_;
};

struct VerdictCase {
  const char* name;
  test::StereoScene pair;
  // Kept apart from pair so that an altered second eye can be judged against the unaltered first.
  test::RgbImage second;
  bool can_form;
  const char* finding;  // a line of the report that must be there; empty: no finding line
};

class CompensatedVerdict : public ParallaxProgramTest, public testing::WithParamInterface<VerdictCase> {};

TEST_P(CompensatedVerdict, JudgesWhatTheEyesFuse) {
  const VerdictCase& c = GetParam();
  // Exit status 0 is expected whatever the verdict; only bad options give 2.
  const ProgramRun r = run(c.pair.first, c.second, {"--parallax", "compensate"});
  EXPECT_EQ(r.exit_status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string verdict = c.can_form ? kCanForm : kCanNotForm;
  EXPECT_NE(r.out.find(verdict + "\n\n"), std::string::npos) << r.out;
  // The parallax lines must appear between the parameter block, which ends at Ratio, and the
  // processing line.
  const std::size_t parameters_end = r.out.find("Ratio=1.000000\n");
  const std::size_t processing = r.out.find("QUORVA assessment processing......\n");
  ASSERT_NE(parameters_end, std::string::npos);
  ASSERT_NE(processing, std::string::npos);
  const std::string findings = r.out.substr(parameters_end, processing - parameters_end);
  EXPECT_NE(
      findings.find("Parallax=compensate: comfortable within +-1.000000 degrees (+-11.2 pixels), searched "
                    "-23..23 pixels\n"),
      std::string::npos)
      << findings;
  // An empty finding requires that no window line gives the reason for the verdict.
  if (*c.finding == '\0') {
    EXPECT_EQ(findings.find("windows, so the pair can NOT be fused"), std::string::npos) << findings;
  } else {
    EXPECT_NE(findings.find(c.finding), std::string::npos) << findings;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, CompensatedVerdict,
    testing::Values(VerdictCase{"comfortable_parallax", scene(), scene().second, true, ""},
                    VerdictCase{"comfortable_with_a_narrow_strip_at_the_edge",
                                clean_pair_with_a_narrow_strip(), clean_pair_with_a_narrow_strip().second,
                                true, ""},
                    VerdictCase{"repetitive_background", clean_pair_with_a_repetitive_background(),
                                clean_pair_with_a_repetitive_background().second, true,
                                "matching unreliable (a repetitive pattern) in "},
                    VerdictCase{"colour_cast", scene(), with_colour_cast(scene().second), false, ""},
                    VerdictCase{"stripes_in_one_eye", scene(), with_stripes(scene().second), false, ""},
                    VerdictCase{"beyond_the_comfortable_range", scene(-17), scene(-17).second, false,
                                "excessive parallax in "},
                    VerdictCase{"second_eye_three_rows_lower", scene(-9, 3), scene(-9, 3).second, false,
                                "vertical misalignment in "}),
    [](const testing::TestParamInfo<VerdictCase>& info) { return std::string(info.param.name); });

TEST_F(ParallaxProgramTest, WithoutCompensationTheSameComfortablePairCanNotFormAndNoneIsTheDefault) {
  const test::StereoScene pair = scene();
  const ProgramRun plain = run(pair.first, pair.second, {});
  EXPECT_NE(plain.out.find(kCanNotForm), std::string::npos) << "parallax reads as colour and contour";
  // Without the option no parallax line is printed at all, and --parallax none must give the same
  // output, errors and exit status.
  EXPECT_EQ(plain.out.find("Parallax"), std::string::npos);
  const ProgramRun none = run(pair.first, pair.second, {"--parallax", "none"});
  EXPECT_EQ(none.out, plain.out);
  EXPECT_EQ(none.err, plain.err);
  EXPECT_EQ(none.exit_status, plain.exit_status);
}

TEST_F(ParallaxProgramTest, BadParallaxOptionsPrintTheUsage) {
  // Each set must be refused: an unknown mode, a missing value, comforts of 0, 10.5, nan or with a
  // unit, a map without the compensated mode, and --disparity-out with no path.
  const std::vector<std::vector<std::string>> bad{
      {"--parallax", "both"},       {"--parallax"},
      {"--comfort", "0"},           {"--comfort", "10.5"},
      {"--comfort", "nan"},         {"--comfort", "1deg"},
      {"--disparity-out", "d.exr"}, {"--parallax", "compensate", "--disparity-out"}};
  for (const auto& options : bad) {
    const ProgramRun r = run(scene().first, scene().second, options);
    EXPECT_EQ(r.exit_status, 2) << options[0];
    EXPECT_NE(r.out.find("usage:\n QUORVA.exe bmp1 bmp2"), std::string::npos) << options[0];
    // No file beyond the two inputs may appear, so nothing was written before the refusal.
    EXPECT_EQ(images_.entries(), (std::vector<std::string>{"left.bmp", "right.bmp"}));
  }
}

TEST_F(ParallaxProgramTest, WritesTheDisparityMapAsTheUserSeesThePair) {
  // A textured background, so that every pixel away from the edges has a sure match.
  const test::StereoScene pair =
      test::make_stereo_scene(160, 120, {{0, 0, 0, 0, 3, 0, 41}, {30, 20, 60, 50, -5, 0, 42}});
  for (const char* name : {"disparity.exr", "disparity.pfm"}) {
    // Names the format in any failure inside the shared check.
    SCOPED_TRACE(name);
    expect_the_disparity_map_of(pair, images_.file(name));
  }
}

TEST_F(ParallaxProgramTest, RefusesADisparityMapFormatWithoutFloatsBeforeAnyWork) {
  const std::string map = images_.file("disparity.png");
  const ProgramRun r =
      run(scene().first, scene().second, {"--parallax", "compensate", "--disparity-out", map});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.err, "QUORVA: --disparity-out " + map +
                       ": the map needs a format that holds floats: .exr, .tif, .tiff or .pfm\n");
  EXPECT_NE(r.out.find("usage:\n QUORVA.exe bmp1 bmp2"), std::string::npos);
  // The format is refused before measuring starts.
  EXPECT_EQ(r.out.find("Measuring"), std::string::npos) << "nothing is read or matched";
  EXPECT_EQ(images_.entries(), (std::vector<std::string>{"left.bmp", "right.bmp"}));
}

void ParallaxProgramTest::expect_the_disparity_map_of(const test::StereoScene& pair, const std::string& map) {
  const ProgramRun r =
      run(pair.first, pair.second, {"--parallax", "compensate", "--comfort", "0.8", "--disparity-out", map});
  ASSERT_EQ(r.exit_status, 0) << r.err;
  EXPECT_NE(r.out.find("comfortable within +-0.800000 degrees (+-8.9 pixels), searched -18..18 pixels"),
            std::string::npos)
      << r.out;
  auto in = OIIO::ImageInput::open(map);
  ASSERT_TRUE(in);
  // The map keeps the input's 160 × 120 frame, not a turned one.
  ASSERT_EQ(in->spec().width, 160) << "the landscape pair is matched and written as given";
  ASSERT_EQ(in->spec().height, 120);
  ASSERT_EQ(in->spec().nchannels, 1);
  std::vector<float> disparity(160 * 120);
  // Reads subimage 0, mip level 0, channels 0 to 1, converted to float.
  ASSERT_TRUE(in->read_image(0, 0, 0, 1, OIIO::TypeDesc::FLOAT, disparity.data()));
  const std::vector<bool> keep = test::away_from_edges(pair, 4);
  int wrong = 0;
  int occluded = 0;
  for (std::size_t i = 0; i < keep.size(); ++i) {
    // NaN compares unequal to everything, so an occluded pixel inside the mask counts as wrong;
    // the mask must leave occlusions out.
    if (keep[i] && disparity[i] != pair.truth[i]) ++wrong;
    if (std::isnan(disparity[i])) ++occluded;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(occluded, 0) << "occluded pixels have no disparity";
}

}  // namespace
}  // namespace quorva
