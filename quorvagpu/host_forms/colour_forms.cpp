#include "host_forms/colour_forms.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "host_forms/form_registration.h"
#include "host_forms/vector_lanes.h"
#include "kernels/band_lab_kernel.h"
#include "kernels/colour_conversion_kernels.h"

namespace quorva::host_forms {
namespace {

using kernels::Arithmetic;
using kernels::BandLabArgs;
using kernels::ColourConversionArgs;

// Colour triples gathered from their cells into planes, so that the arithmetic runs in vector lanes: the
// compiler vectorises no loop whose cells have gaps.
constexpr int kPlane = 256;
struct Planes {
  float c[3][kPlane];
};

void gather_planes(const float* cells, int stride, int spacing, int first, int count, Planes& p) {
  for (int j = 0; j < count; ++j) {
    for (int k = 0; k < 3; ++k) p.c[k][j] = cells[(first + j) * stride + k * spacing];
  }
}

void scatter_planes(const Planes& p, float* cells, int stride, int spacing, int first, int count) {
  for (int j = 0; j < count; ++j) {
    for (int k = 0; k < 3; ++k) cells[(first + j) * stride + k * spacing] = p.c[k][j];
  }
}

// Calls body with `arithmetic` as a type, whose `value` is a template argument.
template <typename Body>
void with_arithmetic(Arithmetic arithmetic, Body&& body) {
  if (arithmetic == Arithmetic::screening) {
    body(std::integral_constant<Arithmetic, Arithmetic::screening>{});
  } else {
    body(std::integral_constant<Arithmetic, Arithmetic::exact>{});
  }
}

// A channel from the table when it is a whole value 0–255 (every pixel of an 8-bit image), else computed.
template <Arithmetic P>
float linear_channel(float c, const std::array<float, 256>& table) {
  // Comparisons, not fmin and fmax, which this build calls in the C library: not a number becomes 0, and
  // fails below, as −0 does, whose linear light is −0.
  const int k = c > 0.0f ? (c < 255.0f ? static_cast<int>(c) : 255) : 0;
  return kernels::float_bits(static_cast<float>(k)) == kernels::float_bits(c) ? table[k]
                                                                              : kernels::linearise_srgb<P>(c);
}

template <Arithmetic P>
void rgb_to_xyz_pixels(const ColourConversionArgs& a, int first, int end) {
  const std::array<float, 256>& table = srgb_table<P>();
  for (int i = first; i < end; ++i) {
    const kernels::Colour xyz = kernels::linear_rgb_to_xyz<P>(
        {linear_channel<P>(a.cuda_blk[3 * i], table), linear_channel<P>(a.cuda_blk[3 * i + 1], table),
         linear_channel<P>(a.cuda_blk[3 * i + 2], table)});
    a.cuda_blkout[3 * i] = xyz.c0;
    a.cuda_blkout[3 * i + 1] = xyz.c1;
    a.cuda_blkout[3 * i + 2] = xyz.c2;
  }
}

void rgb_to_xyz_chunk(const ColourConversionArgs& a, int first, int end) {
  with_arithmetic(a.arithmetic, [&](auto P) { rgb_to_xyz_pixels<decltype(P)::value>(a, first, end); });
}

template <Arithmetic P>
QUORVA_PIXEL_CLONES void xyz_to_lab_planes(Planes& p, int count) {
#pragma omp simd
  for (int j = 0; j < count; ++j) {
    const kernels::Colour lab = kernels::xyz_to_lab<P>({p.c[0][j], p.c[1][j], p.c[2][j]});
    p.c[0][j] = lab.c0;
    p.c[1][j] = lab.c1;
    p.c[2][j] = lab.c2;
  }
}

template <Arithmetic P>
QUORVA_PIXEL_CLONES void srgb_to_lab_planes(Planes& p, int count) {
#pragma omp simd
  for (int j = 0; j < count; ++j) {
    const kernels::Colour lab =
        kernels::xyz_to_lab<P>(kernels::srgb_to_xyz<P>({p.c[0][j], p.c[1][j], p.c[2][j]}));
    p.c[0][j] = lab.c0;
    p.c[1][j] = lab.c1;
    p.c[2][j] = lab.c2;
  }
}

// Each element reads its three floats before it writes them, and no two elements share a float, so the
// elements may run side by side even in place.
void xyz_to_lab_chunk(const ColourConversionArgs& a, int first, int end) {
  Planes p;
  for (int at = first; at < end; at += kPlane) {
    const int count = std::min(kPlane, end - at);
    gather_planes(a.cuda_blk, 3, 1, at, count, p);
    with_arithmetic(a.arithmetic, [&](auto P) { xyz_to_lab_planes<decltype(P)::value>(p, count); });
    scatter_planes(p, a.cuda_blkout, 3, 1, at, count);
  }
}

// Reads the even floats of each six-float cell and writes the odd ones (cuda_lab = cuda_rgb + 1).
void band_lab_chunk(const BandLabArgs& a, int first, int end) {
  Planes p;
  for (int at = first; at < end; at += kPlane) {
    const int count = std::min(kPlane, end - at);
    gather_planes(a.cuda_rgb, 6, 2, at, count, p);
    with_arithmetic(a.arithmetic, [&](auto P) { srgb_to_lab_planes<decltype(P)::value>(p, count); });
    scatter_planes(p, a.cuda_lab, 6, 2, at, count);
  }
}

}  // namespace

template <Arithmetic P>
const std::array<float, 256>& srgb_table() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (int k = 0; k < 256; ++k) t[k] = kernels::linearise_srgb<P>(static_cast<float>(k));
    return t;
  }();
  return table;
}

template const std::array<float, 256>& srgb_table<Arithmetic::exact>();
template const std::array<float, 256>& srgb_table<Arithmetic::screening>();

namespace {

long long image_pixels(const ColourConversionArgs& a) {
  return static_cast<long long>(a.xsamples) * a.ysamples;
}
long long band_pixels(const BandLabArgs& a) { return a.totalthreads; }

}  // namespace

QUORVA_HOST_FORM(RGB2XYZ, IndependentElements<ColourConversionArgs, image_pixels, rgb_to_xyz_chunk>);
QUORVA_HOST_FORM(XYZ2LAB, IndependentElements<ColourConversionArgs, image_pixels, xyz_to_lab_chunk>);
QUORVA_HOST_FORM(BandLab, IndependentElements<BandLabArgs, band_pixels, band_lab_chunk>);

}  // namespace quorva::host_forms
