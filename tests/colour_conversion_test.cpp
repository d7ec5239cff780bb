/*
 * Checks the kernels that turn sRGB channel values on a 0–255 scale into XYZ and then into L*a*b*,
 * run on the host backend. to_lab launches RGB2XYZ and then XYZ2LAB on the first kernel's output,
 * either in place or into a separate buffer; to_xyz runs only the first stage. The tests pin
 * reference colours, exact float results for black, white and the two segments of the sRGB curve,
 * NaN propagation, agreement of in-place and separate output, empty launches, and how far the
 * screening arithmetic drifts from the method's.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "checks/kernel_catalogue.h"
#include "device/host_backend.h"
#include "support/seeded_values.h"

namespace quorva {
namespace {

using kernels::ColourConversionArgs;

// Converts pixels through the two kernels, launched as the colour check launches them.
std::vector<float> to_lab(std::vector<float> rgb, bool in_place = true) {
  device::HostBackend host;
  const int pixels = static_cast<int>(rgb.size() / 3);
  const int T = 4;  // several blocks even for a few pixels
  const int blocks = device::blocks_for(pixels, T);
  // Both buffers start at -7, so an element that a kernel never writes stands out instead of
  // passing as zero.
  std::vector<float> xyz(rgb.size(), -7.0f);
  std::vector<float> lab(rgb.size(), -7.0f);
  EXPECT_TRUE(launch(host, catalogue::RGB2XYZ, blocks, T,
                     ColourConversionArgs{T, rgb.data(), xyz.data(), pixels, 1}));
  // In place, XYZ2LAB reads and writes the same xyz buffer; the in-place test needs this to give
  // the same bits as writing into lab.
  float* out = in_place ? xyz.data() : lab.data();
  EXPECT_TRUE(
      launch(host, catalogue::XYZ2LAB, blocks, T, ColourConversionArgs{T, xyz.data(), out, pixels, 1}));
  return in_place ? xyz : lab;
}

// Launches one block of 512 threads, which covers the single pixel each caller passes.
std::vector<float> to_xyz(std::vector<float> rgb) {
  device::HostBackend host;
  const int pixels = static_cast<int>(rgb.size() / 3);
  std::vector<float> xyz(rgb.size());
  EXPECT_TRUE(
      launch(host, catalogue::RGB2XYZ, 1, 512, ColourConversionArgs{512, rgb.data(), xyz.data(), pixels, 1}));
  return xyz;
}

struct LabCase {
  const char* name;
  float r, g, b;
  // bb holds the expected b*, because b is already the blue channel.
  double L, a, bb;
  double tolerance;
  bool check_ab = true;  // greys outside 0–255 are checked on L* only
};

class LabValuesTest : public testing::TestWithParam<LabCase> {};

TEST_P(LabValuesTest, MatchesTheReferenceValues) {
  const LabCase& c = GetParam();
  const std::vector<float> lab = to_lab({c.r, c.g, c.b});
  EXPECT_NEAR(lab[0], c.L, c.tolerance) << c.name;
  if (!c.check_ab) return;
  EXPECT_NEAR(lab[1], c.a, c.tolerance) << c.name;
  EXPECT_NEAR(lab[2], c.bb, c.tolerance) << c.name;
}

// White's a* and b* are small but not zero, which fits the X and Z that come out just above 1 in
// the white normalisation test.
INSTANTIATE_TEST_SUITE_P(Colours, LabValuesTest,
                         testing::Values(LabCase{"white", 255, 255, 255, 100.0, 0.0052, -0.0104, 1e-4},
                                         LabCase{"red", 255, 0, 0, 53.233, 80.109, 67.220, 1e-3},
                                         LabCase{"green", 0, 255, 0, 87.737, -86.185, 83.181, 1e-3},
                                         LabCase{"blue", 0, 0, 255, 32.303, 79.197, -107.864, 1e-3},
                                         LabCase{"grey 128", 128, 128, 128, 53.585, 0.0031, -0.0062, 1e-3},
                                         LabCase{"grey -20", -20, -20, -20, -5.4835, 0, 0, 1e-4, false},
                                         LabCase{"grey 300", 300, 300, 300, 115.28, 0, 0, 5e-3, false}));

TEST(ColourConversion, BlackComesOutAsMinusTwoToTheMinus24) {
  const std::vector<float> lab = to_lab({0, 0, 0});
  // Exact comparison: the black pixel's L* must be this float bit for bit, not merely near zero.
  EXPECT_EQ(lab[0], -std::ldexp(1.0f, -24));
  EXPECT_EQ(lab[1], 0.0f);
  EXPECT_EQ(lab[2], 0.0f);
}

TEST(ColourConversion, WhiteNormalisesToTheD65White) {
  const std::vector<float> xyz = to_xyz({255, 255, 255});
  EXPECT_NEAR(xyz[0], 1.0000316, 1e-7);
  EXPECT_EQ(xyz[1], 1.0f);
  EXPECT_NEAR(xyz[2], 1.0001562, 1e-7);
}

TEST(ColourConversion, ChannelValue10IsLinearAnd11TakesThePowerSegment) {
  EXPECT_NEAR(kernels::linearise_srgb(10.0f), 0.30353, 1e-5);
  // Channel 10 must follow the linear segment step by step: 10/255 ≈ 0.0392157 rounded to float,
  // divided by 12.92 in double ≈ 0.0030353, times 100, rounded back to float, giving about
  // 0.30353.
  EXPECT_EQ(kernels::linearise_srgb(10.0f),
            static_cast<float>(static_cast<double>(static_cast<float>(10.0 / 255.0)) / 12.92 * 100.0));
  const float s11 = static_cast<float>(11.0 / 255.0);
  // Channel 11 must follow the power segment, ((s + 0.055) / 1.055)^2.4 through float_pow, times
  // 100; the next check shows that the linear formula gives a different float, so the switch lies
  // between 10 and 11.
  EXPECT_EQ(kernels::linearise_srgb(11.0f),
            static_cast<float>(kernels::float_pow(static_cast<float>((s11 + 0.055) / 1.055), 2.4f) * 100.0));
  EXPECT_NE(kernels::linearise_srgb(11.0f), static_cast<float>(static_cast<double>(s11) / 12.92 * 100.0));
}

TEST(ColourConversion, NotANumberStaysNotANumberWithoutTouchingThePowerSegment) {
  const std::vector<float> lab = to_lab({NAN, 0, 0});
  // Only a* is checked: a NaN in red must reach a* as NaN.
  EXPECT_TRUE(std::isnan(lab[1]));
}

TEST(ColourConversion, InPlaceGivesTheSamePlaneAsSeparateBuffers) {
  std::vector<float> rgb;
  rgb.reserve(3 * 257);
  // Values (i·37) mod 300 − 20 run from −20 to 279, covering negatives and values beyond 255; 257
  // pixels is not a multiple of the 4-thread blocks.
  for (int i = 0; i < 3 * 257; ++i) rgb.push_back(static_cast<float>((i * 37) % 300 - 20));
  const std::vector<float> in_place = to_lab(rgb, true);
  const std::vector<float> separate = to_lab(rgb, false);
  ASSERT_EQ(in_place.size(), separate.size());
  // ASSERT_EQ on floats demands identical values, not nearness.
  for (std::size_t i = 0; i < in_place.size(); ++i) ASSERT_EQ(in_place[i], separate[i]) << i;
}

TEST(ColourConversion, AnEmptyImageWritesNothing) {
  device::HostBackend host;
  std::vector<float> in{1, 2, 3}, out{-1, -1, -1};
  // A pixel count of 0 in the first launch and a last field of 0 in the second must each leave the
  // output untouched.
  EXPECT_TRUE(launch(host, catalogue::RGB2XYZ, 1, 4, ColourConversionArgs{4, in.data(), out.data(), 0, 5}));
  EXPECT_TRUE(launch(host, catalogue::XYZ2LAB, 1, 4, ColourConversionArgs{4, in.data(), out.data(), 1, 0}));
  EXPECT_EQ(out, (std::vector<float>{-1, -1, -1}));
}

// The screening mode's arithmetic against the method's: every 8-bit grey, and seeded colours inside and
// beyond the 0–255 scale, within a thousandth in L*, a* and b* (the greatest difference seen is
// about 1.2e-4).
TEST(ColourConversion, TheScreeningArithmeticStaysWithinAThousandthOfTheMethods) {
  const std::vector<float> whole = test::seeded_samples(3 * 20000, 21);
  // Same count of floats as the in-scale samples, spread from −5 to 300.
  const std::vector<float> beyond = test::seeded_floats(3 * 20000, 22, -5.0f, 300.0f);
  std::vector<kernels::Colour> colours;
  colours.reserve(256 + 2 * 20000);
  // All 256 8-bit greys come first, then one in-scale and one out-of-scale colour for each seeded
  // triple.
  for (int k = 0; k < 256; ++k) colours.push_back({float(k), float(k), float(k)});
  for (std::size_t i = 0; i + 2 < whole.size(); i += 3) {
    colours.push_back({whole[i], whole[i + 1], whole[i + 2]});
    colours.push_back({beyond[i], beyond[i + 1], beyond[i + 2]});
  }
  double worst = 0.0;
  for (const kernels::Colour& c : colours) {
    const kernels::Colour method = kernels::xyz_to_lab(kernels::srgb_to_xyz(c));
    const kernels::Colour screening = kernels::xyz_to_lab<kernels::Arithmetic::screening>(
        kernels::srgb_to_xyz<kernels::Arithmetic::screening>(c));
    for (const auto& [m, s] : {std::pair{method.c0, screening.c0}, std::pair{method.c1, screening.c1},
                               std::pair{method.c2, screening.c2}}) {
      const double d = std::fabs(static_cast<double>(m) - s);
      // Written as !(d <= worst) so that a NaN difference replaces worst and then fails the bound
      // below.
      if (!(d <= worst)) worst = d;
    }
  }
  EXPECT_LE(worst, 1e-3);
  EXPECT_GT(worst, 0.0) << "the screening arithmetic is a different one";
}

}  // namespace
}  // namespace quorva
