// Single-precision powers and logarithms of our own, from +, −, ×, ÷ and bit operations only, so that the
// scalar form, every vector width and every backend give the same bits. The float argument is split into
// exponent and mantissa by its bits; the logarithm of the mantissa and the power of two are series in
// double, accurate far below a float ulp, and the double result is rounded to float once: within 1 ulp of
// the correctly rounded result (and nearly always equal to it). The screening mode's power, screening_pow,
// takes the same steps in float alone and is within 4 ulps. The code has no branch but the final selects of
// the special values, so that loops over many elements vectorise.
#pragma once

#include <stdint.h>
#include <string.h>

#include "kernels/kernel_support.h"

namespace quorva::kernels {

constexpr double kLn2 = 0.69314718055994530942;
constexpr double kLog10E = 0.43429448190325182765;

constexpr float kInfinity = __builtin_inff();
constexpr float kNotANumber = __builtin_nanf("");

QUORVA_KERNEL_BODY uint32_t float_bits(float x) {
  uint32_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}

QUORVA_KERNEL_BODY float bits_float(uint32_t bits) {
  float x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

QUORVA_KERNEL_BODY uint64_t double_bits(double x) {
  uint64_t bits;
  memcpy(&bits, &x, sizeof bits);
  return bits;
}

QUORVA_KERNEL_BODY double bits_double(uint64_t bits) {
  double x;
  memcpy(&x, &bits, sizeof x);
  return x;
}

// a where `take_a`, else b, chosen by bit operations: both are computed whatever the choice, which lets a
// loop over many elements run in vector lanes.
QUORVA_KERNEL_BODY float select_float(bool take_a, float a, float b) {
  const uint32_t mask = 0u - static_cast<uint32_t>(take_a);
  return bits_float((float_bits(a) & mask) | (float_bits(b) & ~mask));
}

QUORVA_KERNEL_BODY double select_double(bool take_a, double a, double b) {
  const uint64_t mask = 0u - static_cast<uint64_t>(take_a);
  return bits_double((double_bits(a) & mask) | (double_bits(b) & ~mask));
}

// A positive finite float as 2^e · m with m in [√½, √2); subnormals are lifted to normal first.
struct SplitFloat {
  int32_t e;
  float m;
};

QUORVA_KERNEL_BODY SplitFloat split_positive(float x) {
  const bool subnormal = x < 1.17549435e-38f;
  const float lifted = x * 8388608.0f;  // 2²³ lifts a subnormal to normal
  const uint32_t bits = float_bits(select_float(subnormal, lifted, x));
  const int32_t shifted = static_cast<int32_t>(bits - 0x3f3504f3u);  // bits of √½: m ≥ √½
  return {(shifted >> 23) - (23 & -static_cast<int32_t>(subnormal)),
          bits_float(bits - static_cast<uint32_t>(shifted & ~0x7fffff))};
}

// The natural logarithm of a positive finite float, in double. log m = 2 atanh(s), s = (m − 1)/(m + 1),
// |s| < 0.172: the series to s¹⁷ is good to about 1e-14.
QUORVA_KERNEL_BODY double log_positive(float x) {
  const SplitFloat split = split_positive(x);
  const double m = split.m;
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double series = 1.0 / 17.0;
  series = series * s2 + 1.0 / 15.0;
  series = series * s2 + 1.0 / 13.0;
  series = series * s2 + 1.0 / 11.0;
  series = series * s2 + 1.0 / 9.0;
  series = series * s2 + 1.0 / 7.0;
  series = series * s2 + 1.0 / 5.0;
  series = series * s2 + 1.0 / 3.0;
  series = series * s2 + 1.0;
  return static_cast<double>(split.e) * kLn2 + 2.0 * s * series;
}

// e^t, rounded to float afterwards: beyond [−110, 100] the float is 0 or ∞ anyway. e^t = 2^k · e^r with
// k = round(t / ln 2) and |r| ≤ ln 2 / 2; the Taylor series of e^r to r¹³ is good to about 1e-16. k is read
// from the bits of the rounding sum and 2^k made as a double's exponent field.
QUORVA_KERNEL_BODY double exp_for_float(double t) {
  t = select_double(t < -110.0, -110.0, select_double(t > 100.0, 100.0, t));
  const double rounder = 6755399441055744.0;  // 1.5 · 2⁵²: adding it rounds to a whole number
  const double rounded = t * (1.0 / kLn2) + rounder;
  const double k = rounded - rounder;
  const double r = (t - k * 0.69314718036912382) - k * 1.9082149292705877e-10;  // ln 2 in two parts
  double series = 1.0 / 6227020800.0;
  series = series * r + 1.0 / 479001600.0;
  series = series * r + 1.0 / 39916800.0;
  series = series * r + 1.0 / 3628800.0;
  series = series * r + 1.0 / 362880.0;
  series = series * r + 1.0 / 40320.0;
  series = series * r + 1.0 / 5040.0;
  series = series * r + 1.0 / 720.0;
  series = series * r + 1.0 / 120.0;
  series = series * r + 1.0 / 24.0;
  series = series * r + 1.0 / 6.0;
  series = series * r + 0.5;
  series = series * r + 1.0;
  series = series * r + 1.0;
  const uint64_t k_bits = double_bits(rounded) - double_bits(rounder);  // k, two's complement
  return series * bits_double((k_bits + 1023u) << 52);
}

// x^y for the kernels' exponents (positive, not whole): 0 at 0, ∞ at ∞, not a number below 0 or for a
// not-a-number base.
QUORVA_KERNEL_BODY float float_pow(float x, float y) {
  const bool regular = (x > 0.0f) & (x <= 3.40282347e+38f);
  const float v = static_cast<float>(
      exp_for_float(static_cast<double>(y) * log_positive(select_float(regular, x, 1.0f))));
  const float special = select_float(x >= 0.0f, x, kNotANumber);  // 0 and ∞ stay
  return select_float(regular, v, special);
}

// x^y in float arithmetic alone, for the screening mode, where no step needs the width of a double and so
// twice the lanes run: log₂ m from the series of 2 atanh(s)/ln 2 to s⁹, 2^r from the Taylor series of e^(r ln
// 2) to r⁷. y is split into a part of 12 significant bits, whose product with the exponent is exact, and the
// rest, so that y · log₂ x loses nothing to its size. Within 4 float ulps of the correctly rounded power for
// the kernels' exponents (finite, positive, not whole); for every x, the special values are float_pow's.
QUORVA_KERNEL_BODY float screening_pow(float x, float y) {
  constexpr double kLn2Squared = kLn2 * kLn2;
  constexpr double kLn2Cubed = kLn2Squared * kLn2;
  const bool regular = (x > 0.0f) & (x <= 3.40282347e+38f);
  const SplitFloat split = split_positive(select_float(regular, x, 1.0f));
  const float s = (split.m - 1.0f) / (split.m + 1.0f);
  const float s2 = s * s;
  float series = static_cast<float>(2.0 / (9.0 * kLn2));
  series = series * s2 + static_cast<float>(2.0 / (7.0 * kLn2));
  series = series * s2 + static_cast<float>(2.0 / (5.0 * kLn2));
  series = series * s2 + static_cast<float>(2.0 / (3.0 * kLn2));
  series = series * s2 + static_cast<float>(2.0 / kLn2);
  const float high = bits_float(float_bits(y) & 0xfffff000u);
  const float e = static_cast<float>(split.e);
  const float whole = high * e;
  const float rest = (y - high) * e + y * (s * series);
  const float t = whole + rest;
  // 2^t = 2^k · 2^r with k = round(t), read from the bits of the rounding sum; beyond ±200 the result is 0
  // or ∞, chosen below, and k is held inside so that 2^k is made in two normal halves.
  const float rounder = 12582912.0f;  // 1.5 · 2²³: adding it rounds to a whole number
  const float rounded = select_float(t < -200.0f, -200.0f, select_float(t > 200.0f, 200.0f, t)) + rounder;
  const float r = (whole - (rounded - rounder)) + rest;
  float p = static_cast<float>(kLn2Cubed * kLn2Cubed * kLn2 / 5040.0);
  p = p * r + static_cast<float>(kLn2Cubed * kLn2Cubed / 720.0);
  p = p * r + static_cast<float>(kLn2Cubed * kLn2Squared / 120.0);
  p = p * r + static_cast<float>(kLn2Squared * kLn2Squared / 24.0);
  p = p * r + static_cast<float>(kLn2Cubed / 6.0);
  p = p * r + static_cast<float>(kLn2Squared / 2.0);
  p = p * r + static_cast<float>(kLn2);
  p = p * r + 1.0f;
  const int32_t k = static_cast<int32_t>(float_bits(rounded) - float_bits(rounder));
  const int32_t half = k >> 1;
  const float scaled = (p * bits_float(static_cast<uint32_t>(half + 127) << 23)) *
                       bits_float(static_cast<uint32_t>(k - half + 127) << 23);
  const float v = select_float(t < -151.0f, 0.0f, select_float(t > 129.0f, kInfinity, scaled));
  const float special = select_float(x >= 0.0f, x, kNotANumber);  // 0 and ∞ stay
  return select_float(regular, v, special);
}

// The arithmetic a colour kernel takes: the method's own, step by step, or the screening mode's, in single
// precision throughout with screening_pow.
enum class Arithmetic : int { exact, screening };

// The logarithm of 0, ∞, a negative number or not a number: −∞, ∞, not a number.
QUORVA_KERNEL_BODY float log_special(float x) {
  return select_float(x == 0.0f, -kInfinity, select_float(x > 0.0f, x, kNotANumber));
}

// The natural logarithm: −∞ at 0, ∞ at ∞, not a number below 0 or for not a number.
QUORVA_KERNEL_BODY float float_log(float x) {
  const bool regular = (x > 0.0f) & (x <= 3.40282347e+38f);
  const float v = static_cast<float>(log_positive(select_float(regular, x, 1.0f)));
  return select_float(regular, v, log_special(x));
}

// The common logarithm, with the special values of float_log.
QUORVA_KERNEL_BODY float float_log10(float x) {
  const bool regular = (x > 0.0f) & (x <= 3.40282347e+38f);
  const float v = static_cast<float>(log_positive(select_float(regular, x, 1.0f)) * kLog10E);
  return select_float(regular, v, log_special(x));
}

}  // namespace quorva::kernels
