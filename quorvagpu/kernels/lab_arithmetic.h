// sRGB on the 0–255 scale to CIELAB relative to the D65 white (95.047, 100, 108.883), step by step with the
// precision of the reference method: scalings, the matrix and the Lab arithmetic in double, each result
// rounded to float once, the two power functions in single precision. Shared by the colour check's kernels
// and the contour check's band conversion, so that both give the same value for the same colour. The
// screening mode's arithmetic (Arithmetic::screening) takes every step in float, with its own powers and
// the divisions folded into the constants, so that twice the lanes run; its L*, a* and b* differ from the
// method's by less than a thousandth.
#pragma once

#include <cmath>

#include "kernels/float_powers.h"

namespace quorva::kernels {

// One channel to linear light, 0 to 100 for input on 0–255. Negative and not-a-number values take the
// linear segment. Both segments are computed and one is chosen, so that loops over pixels vectorise.
template <Arithmetic P = Arithmetic::exact>
QUORVA_KERNEL_BODY float linearise_srgb(float c) {
  if constexpr (P == Arithmetic::screening) {
    const float s = c * (1.0f / 255.0f);
    const float power = screening_pow((s + 0.055f) * static_cast<float>(1.0 / 1.055), 2.4f) * 100.0f;
    const float linear = s * static_cast<float>(100.0 / 12.92);
    return select_float(s > 0.04045f, power, linear);
  } else {
    const float s = static_cast<float>(static_cast<double>(c) / 255.0);
    const float u = static_cast<float>((static_cast<double>(s) + 0.055) / 1.055);
    const float power = static_cast<float>(static_cast<double>(float_pow(u, 2.4f)) * 100.0);
    const float linear = static_cast<float>((static_cast<double>(s) / 12.92) * 100.0);
    return select_float(static_cast<double>(s) > 0.04045, power, linear);
  }
}

// Three components of a colour: R, G, B or X, Y, Z or L*, a*, b*. Passed by value, so that loops over
// pixels keep them in registers.
struct Colour {
  float c0;
  float c1;
  float c2;
};

// Linear R, G, B to X/Xn, Y/Yn, Z/Zn.
template <Arithmetic P = Arithmetic::exact>
QUORVA_KERNEL_BODY Colour linear_rgb_to_xyz(Colour linear) {
  if constexpr (P == Arithmetic::screening) {
    const float R = linear.c0, G = linear.c1, B = linear.c2;
    return {static_cast<float>(0.4124 / 95.047) * R + static_cast<float>(0.3576 / 95.047) * G +
                static_cast<float>(0.1805 / 95.047) * B,
            static_cast<float>(0.2126 / 100.0) * R + static_cast<float>(0.7152 / 100.0) * G +
                static_cast<float>(0.0722 / 100.0) * B,
            static_cast<float>(0.0193 / 108.883) * R + static_cast<float>(0.1192 / 108.883) * G +
                static_cast<float>(0.9505 / 108.883) * B};
  } else {
    const double R = linear.c0, G = linear.c1, B = linear.c2;
    return {static_cast<float>((0.4124 * R + 0.3576 * G + 0.1805 * B) / 95.047),
            static_cast<float>((0.2126 * R + 0.7152 * G + 0.0722 * B) / 100.0),
            static_cast<float>((0.0193 * R + 0.1192 * G + 0.9505 * B) / 108.883)};
  }
}

// Red, green, blue on 0–255 to white-normalised XYZ.
template <Arithmetic P = Arithmetic::exact>
QUORVA_KERNEL_BODY Colour srgb_to_xyz(Colour rgb) {
  return linear_rgb_to_xyz<P>(
      {linearise_srgb<P>(rgb.c0), linearise_srgb<P>(rgb.c1), linearise_srgb<P>(rgb.c2)});
}

// The CIELAB companding function of one white-normalised component.
template <Arithmetic P = Arithmetic::exact>
QUORVA_KERNEL_BODY float lab_function(float t) {
  if constexpr (P == Arithmetic::screening) {
    return select_float(t > 0.008856f, screening_pow(t, 1.0f / 3.0f), 7.787f * t + 0.13793103f);
  } else {
    const float linear = static_cast<float>(7.787 * static_cast<double>(t) + 0.13793103448275862);
    return select_float(static_cast<double>(t) > 0.008856, float_pow(t, 1.0f / 3.0f), linear);
  }
}

// White-normalised X, Y, Z to L*, a*, b*.
template <Arithmetic P = Arithmetic::exact>
QUORVA_KERNEL_BODY Colour xyz_to_lab(Colour xyz) {
  const float fx = lab_function<P>(xyz.c0);
  const float fy = lab_function<P>(xyz.c1);
  const float fz = lab_function<P>(xyz.c2);
  if constexpr (P == Arithmetic::screening) {
    return {116.0f * fy - 16.0f, 500.0f * (fx - fy), 200.0f * (fy - fz)};
  } else {
    return {static_cast<float>(116.0 * static_cast<double>(fy) - 16.0),
            static_cast<float>(500.0 * static_cast<double>(fx - fy)),
            static_cast<float>(200.0 * static_cast<double>(fy - fz))};
  }
}

// The square of the CIE 1976 colour difference of two L*, a*, b* triples whose components lie `stride`
// floats apart, in single precision: each difference and product rounded, the three squares added in order.
QUORVA_KERNEL_BODY float colour_distance_squared(const float* lab0, const float* lab1, int stride) {
  const float dl = lab0[0] - lab1[0];
  const float da = lab0[stride] - lab1[stride];
  const float db = lab0[2 * stride] - lab1[2 * stride];
  return dl * dl + da * da + db * db;
}

// The CIE 1976 colour difference.
QUORVA_KERNEL_BODY float colour_distance(const float* lab0, const float* lab1, int stride) {
  return sqrtf(colour_distance_squared(lab0, lab1, stride));
}

}  // namespace quorva::kernels
