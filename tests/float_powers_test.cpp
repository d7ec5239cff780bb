// The library's own powers and logarithms against the C library's double functions: within 1 ulp of the
// correctly rounded float everywhere the kernels reach (the screening mode's powers within 4), the special
// values exact. Every float of a range where that is quick, seeded random floats across the rest.
#include "kernels/float_powers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace quorva {
namespace {

using kernels::float_log;
using kernels::float_log10;
using kernels::float_pow;
using kernels::screening_pow;

float from_bits(std::uint32_t bits) {
  float x;
  std::memcpy(&x, &bits, sizeof x);
  return x;
}

std::uint32_t to_bits(float x) {
  std::uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// How far `got` is from the exact value `exact`, in units of the float spacing at the exact value. A
// result the float range cannot hold counts as exact when it is the ∞ or 0 it rounds to.
double ulps_from(float got, double exact) {
  const float rounded = static_cast<float>(exact);
  if (std::isinf(rounded)) return got == rounded ? 0.0 : std::numeric_limits<double>::infinity();
  const float magnitude = std::fabs(rounded);
  const double spacing = std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude;
  return std::fabs(static_cast<double>(got) - exact) / spacing;
}

struct Function {
  const char* name;
  float (*own)(float);
  double (*exact)(double);
  double ulps;  // the distance allowed
};

constexpr Function kFunctions[] = {
    {"x^2.4", [](float x) { return float_pow(x, 2.4f); }, [](double x) { return std::pow(x, double{2.4f}); },
     1.0},
    {"x^(1/3)", [](float x) { return float_pow(x, 1.0f / 3.0f); },
     [](double x) { return std::pow(x, double{1.0f / 3.0f}); }, 1.0},
    {"x^2.2", [](float x) { return float_pow(x, 2.2f); }, [](double x) { return std::pow(x, double{2.2f}); },
     1.0},
    {"log", float_log, [](double x) { return std::log(x); }, 1.0},
    {"log10", float_log10, [](double x) { return std::log10(x); }, 1.0},
    {"screening x^2.4", [](float x) { return screening_pow(x, 2.4f); },
     [](double x) { return std::pow(x, double{2.4f}); }, 4.0},
    {"screening x^(1/3)", [](float x) { return screening_pow(x, 1.0f / 3.0f); },
     [](double x) { return std::pow(x, double{1.0f / 3.0f}); }, 4.0},
};

// The largest distance over the floats from `first` to `last` (bit patterns, positive floats) in steps of
// `stride`, and the float where it is.
struct Worst {
  double ulps = 0.0;
  float at = 0.0f;
};

Worst worst_over(const Function& f, std::uint32_t first, std::uint32_t last, std::uint32_t stride) {
  Worst worst;
  for (std::uint32_t bits = first; bits <= last && bits >= first; bits += stride) {
    const float x = from_bits(bits);
    const double d = ulps_from(f.own(x), f.exact(x));
    if (!(d <= worst.ulps)) worst = {d, x};
  }
  return worst;
}

class OwnFunctionTest : public testing::TestWithParam<Function> {};

// The inputs the kernels reach: sRGB bases 0.092–1, CIELAB components above 0.008856, display greens 0–3.93,
// luminances and contrasts down to the smallest floats. Every float from 0.75 to 1, where bases crowd.
TEST_P(OwnFunctionTest, EveryFloatFromThreeQuartersToOneIsWithinItsUlps) {
  const Function& f = GetParam();
  const Worst w = worst_over(f, to_bits(0.75f), to_bits(1.0f), 1);
  EXPECT_LE(w.ulps, f.ulps) << f.name << " at " << w.at;
}

TEST_P(OwnFunctionTest, SeededFloatsOfEveryMagnitudeAreWithinItsUlps) {
  const Function& f = GetParam();
  std::mt19937 random(12);
  // Subnormals through the largest floats whose results the float range holds, then the kernels' ranges.
  const float ranges[][2] = {{1e-45f, 1e-30f}, {1e-30f, 0.008856f}, {0.008856f, 0.5f},
                             {1.0f, 4.0f},     {4.0f, 1e4f},        {1e4f, 1e15f}};
  for (const auto& range : ranges) {
    std::uniform_int_distribution<std::uint32_t> pick(to_bits(range[0]), to_bits(range[1]));
    Worst worst;
    for (int n = 0; n < 200000; ++n) {
      const float x = from_bits(pick(random));
      const double d = ulps_from(f.own(x), f.exact(x));
      if (!(d <= worst.ulps)) worst = {d, x};
    }
    EXPECT_LE(worst.ulps, f.ulps) << f.name << " at " << worst.at;
  }
}

// Powers of two and their neighbours, where the split into exponent and mantissa changes, and the
// mantissa boundary at √2, for every exponent of the float range.
TEST_P(OwnFunctionTest, ExponentBoundariesAreWithinItsUlps) {
  const Function& f = GetParam();
  for (std::uint32_t exponent = 0; exponent < 255; ++exponent) {
    for (std::uint32_t mantissa : {0u, 1u, 2u, 0x3504f2u, 0x3504f3u, 0x3504f4u, 0x7ffffeu, 0x7fffffu}) {
      const float x = from_bits(exponent << 23 | mantissa);
      EXPECT_LE(ulps_from(f.own(x), f.exact(x)), f.ulps) << f.name << " at " << x;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Functions, OwnFunctionTest, testing::ValuesIn(kFunctions),
                         [](const testing::TestParamInfo<Function>& info) {
                           return std::to_string(info.index);
                         });

TEST(OwnPowers, SpecialValuesAreThoseOfThePowerFunction) {
  const float inf = std::numeric_limits<float>::infinity();
  for (auto pow : {float_pow, screening_pow}) {
    for (float y : {2.4f, 1.0f / 3.0f, 2.2f}) {
      EXPECT_EQ(to_bits(pow(0.0f, y)), to_bits(0.0f));
      EXPECT_EQ(pow(-0.0f, y), 0.0f);
      EXPECT_EQ(pow(1.0f, y), 1.0f);
      EXPECT_EQ(pow(inf, y), inf);
      EXPECT_TRUE(std::isnan(pow(-1.0f, y)));
      EXPECT_TRUE(std::isnan(pow(-inf, y)));
      EXPECT_TRUE(std::isnan(pow(NAN, y)));
      if (y > 1.0f) {
        EXPECT_EQ(pow(3e38f, y), inf);
        EXPECT_EQ(to_bits(pow(1e-45f, y)), to_bits(0.0f));
      }
    }
  }
}

TEST(OwnLogarithms, SpecialAndExactValues) {
  const float inf = std::numeric_limits<float>::infinity();
  for (auto log : {float_log, float_log10}) {
    EXPECT_EQ(log(0.0f), -inf);
    EXPECT_EQ(log(-0.0f), -inf);
    EXPECT_EQ(log(inf), inf);
    EXPECT_TRUE(std::isnan(log(-1e-30f)));
    EXPECT_TRUE(std::isnan(log(-inf)));
    EXPECT_TRUE(std::isnan(log(NAN)));
    EXPECT_EQ(log(1.0f), 0.0f);
  }
  for (int k = -37; k <= 38; ++k) EXPECT_EQ(float_log10(std::pow(10.0f, static_cast<float>(k))), k) << k;
}

}  // namespace
}  // namespace quorva
